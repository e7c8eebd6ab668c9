#pragma once

#include "cparserdata.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// What the lookup engine needs of its HTML page reader: load a page and, when it has loaded,
// run one package script that hands back a result list or an item record. The reader that
// uses the web engine (ParserHtml) lives in a library of its own, so this engine needs no
// widgets.
class CHtmlPageReader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CHtmlPageReader() override;

    // -1 off, 0 result list, 1 item.
    virtual void setMode(int mode) = 0;
    virtual int mode() const = 0;
    virtual void load(const QString &url, const CParserData &package, int entry, int script) = 0;

signals:
    void finishParserCommon(const QList<QMap<QString, QString>> &records);
    void finishParserDetail(const QMap<QString, QString> &record);
    // The site could not be reached (no connection, no such host, no answer): no script ran.
    void connectionFailed();
};
