#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QTimer;

struct sStatusMessage
{
    QString text;
    int age = 0; // milliseconds
};

// The status strip: short texts that stay for a second, then rise and fade out. Commands post
// a text ending in "..." when they start and the same text with "done" added when they finish.
class CStatusWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CStatusWidget(QWidget *parent = nullptr);

    void showMessage(const QString &text);
    void postMessage(const QString &text);

    // How far above the bottom a message of this age is drawn, and how opaque it is.
    static int messageOffset(int age);
    static int messageAlpha(int age);

    int lineHeight = 11;
    QVector<sStatusMessage> messages;
    QTimer *timer;
    int tick = 60;

public slots:
    void OnPTmr();

protected:
    void paintEvent(QPaintEvent *event) override;
};
