/*
 * Passes the calls of an XML script on to the reader, whose members hold all the state. The object
 * is a child of that reader and is destroyed with it, so the plain pointer stays valid.
 */
#include "cxmlscripthost.h"

#include "onlinelog.h"
#include "xmlsaxhandler.h"

#include <QDebug>

CXmlScriptHost::CXmlScriptHost(XmlSaxHandler *reader)
    : QObject(reader)
    , reader(reader)
{
}

QString CXmlScriptHost::currentData() const
{
    return reader->currentData;
}

QString CXmlScriptHost::nameXml(int level) const
{
    const int count = reader->openElements.size();
    if (level < 0 || level >= count)
        return QString();
    // Level 0 is the innermost open element: with three open, level 0 reads index 2 and level 2
    // the outermost, index 0.
    return reader->openElements.at(count - 1 - level).name;
}

QString CXmlScriptHost::attrXmlValue(int level, const QString &attribute) const
{
    const int count = reader->openElements.size();
    if (level < 0 || level >= count)
        return QString();
    return reader->openElements.at(count - 1 - level).attributes.value(attribute);
}

void CXmlScriptHost::addData(const QString &key, const QString &value)
{
    reader->current.insert(key, value);
}

void CXmlScriptHost::setBlockItem(const QString &text)
{
    reader->blockItem = text;
}

bool CXmlScriptHost::isIsbn() const
{
    // Without a search key every record counts as a match.
    return reader->searchKey.isEmpty() || reader->searchKey == reader->currentIsbn;
}

void CXmlScriptHost::setCurrentIsbn(const QString &text)
{
    reader->currentIsbn = text;
}

void CXmlScriptHost::scriptLog(const QVariant &value)
{
    qCDebug(lcOnline) << "Log: " << value;
}
