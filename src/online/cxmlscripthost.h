#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class XmlSaxHandler;

// What a "ParserXml" script sees as "PTools": the current text, the open elements and the
// current record. Nothing else of the reader is reachable.
class CXmlScriptHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentData READ currentData)
public:
    explicit CXmlScriptHost(XmlSaxHandler *reader);

    QString currentData() const;
    Q_INVOKABLE QString nameXml(int level) const;
    Q_INVOKABLE QString attrXmlValue(int level, const QString &attribute) const;
    Q_INVOKABLE void addData(const QString &key, const QString &value);
    Q_INVOKABLE void setBlockItem(const QString &text);
    Q_INVOKABLE bool isIsbn() const;
    Q_INVOKABLE void setCurrentIsbn(const QString &text);
    Q_INVOKABLE void scriptLog(const QVariant &value);

private:
    XmlSaxHandler *reader;
};
