#pragma once

#include "cparserdata.h"
#include "cscriptsandbox.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVariant>
#include <QString>

class CXmlScriptHost;

// The name and attributes of one open element of an XML reply.
struct XmlElementInfo
{
    QString name;
    QMap<QString, QString> attributes;
};

// Reads the XML replies of the bookshop's XML service: walks the reply event by event and runs
// the package's "ParserXml" script 0 (result list) or 1 (item) on every piece of character
// data; the scripts store values into the current record. A result list ends a record at
// every closing "Item"; an item reply is one record. At the end of the document the records
// are emitted. A malformed reply stops at its first error and emits nothing.
class XmlSaxHandler : public QObject
{
    Q_OBJECT
public:
    explicit XmlSaxHandler(QObject *parent = nullptr);
    ~XmlSaxHandler() override;

    void setCode(const CParserData &package, int entry);
    void setSearchKey(const QString &key) { searchKey = key; }
    void parse(const QByteArray &xml, int mode);
    QVariant evaluateFile(const QString &path);

signals:
    void finishParserCommon(const QList<QMap<QString, QString>> &records);
    void finishParserDetail(const QMap<QString, QString> &record);

private:
    friend class CXmlScriptHost;
    void characters(const QString &text);

public:
    CParserData package;
    int codeEntry = -1;
    int mode = 0;
    QList<XmlElementInfo> openElements;
    QList<QMap<QString, QString>> records;
    QMap<QString, QString> current;
    QString currentData;
    QString blockItem;
    QString searchKey;
    QString currentIsbn;

private:
    CScriptSandbox engine;
    CXmlScriptHost *host = nullptr;
};
