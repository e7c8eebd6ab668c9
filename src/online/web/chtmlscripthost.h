#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class ParserHtml;

// What a page script sees as "PTools": element searches on the loaded page and the hand-back
// of its result. Nothing else of the reader or its page is reachable.
class CHtmlScriptHost : public QObject
{
    Q_OBJECT
public:
    explicit CHtmlScriptHost(ParserHtml *reader);

    Q_INVOKABLE QStringList getElements(int level,
                                        int index,
                                        const QString &selector,
                                        const QString &attribute = QString(),
                                        const QString &value = QString());
    Q_INVOKABLE QString getAtribute(int level,
                                    int index,
                                    const QString &selector,
                                    const QString &attribute);
    Q_INVOKABLE int findAllElements(const QString &selector,
                                    const QString &attribute = QString(),
                                    const QString &value = QString());
    Q_INVOKABLE int findAllElements(int level,
                                    int index,
                                    const QString &selector,
                                    const QString &attribute = QString(),
                                    const QString &value = QString());
    Q_INVOKABLE void setRequest(const QVariant &value);
    Q_INVOKABLE void arrRemoveLast();

private:
    ParserHtml *reader;
};
