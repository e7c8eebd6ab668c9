#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Catches every QDesktopServices::openUrl of the listed schemes while it lives, so a test sees
// what the program would have opened and nothing reaches a real browser or mail program.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit CUrlRecorder(const QStringList &schemes = {QStringLiteral("http"),
                                                        QStringLiteral("https"),
                                                        QStringLiteral("mailto"),
                                                        QStringLiteral("file")},
                          QObject *parent = nullptr);
    ~CUrlRecorder() override;

    QList<QUrl> urls;

public slots:
    void record(const QUrl &url);

private:
    QStringList schemes;
};
