/*
 * Walks an XML reply as a stream and runs a package script on every piece of text, letting the
 * scripts build up the current record. setCode has to come before parse, because parse returns at
 * once while codeEntry is -1. The open elements, the current text and the record are members, so
 * that the host object created here can reach them between script runs. All scripts share one
 * engine, which is prepared once with that host in the constructor.
 */
#include "xmlsaxhandler.h"

#include "cscriptrunner.h"
#include "cxmlscripthost.h"
#include "onlinelog.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

XmlSaxHandler::XmlSaxHandler(QObject *parent)
    : QObject(parent)
{
    host = new CXmlScriptHost(this);
    CScriptRunner::prepare(engine, host);
}

XmlSaxHandler::~XmlSaxHandler() = default;

void XmlSaxHandler::setCode(const CParserData &newPackage, int entry)
{
    package = newPackage;
    codeEntry = entry;
}

void XmlSaxHandler::parse(const QByteArray &xml, int newMode)
{
    if (codeEntry == -1)
        return;
    records.clear();
    current.clear();
    openElements.clear();
    mode = newMode;

    // An event walk like a SAX reader's: the scripts run on every piece of character data,
    // and the first fatal error ends the walk without a result.
    // A lookup whose scripts were stopped (its budget spent) reads no further node.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !CScriptRunner::lookupStopped()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            XmlElementInfo info;
            info.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                // The value of the attribute whose qualified name equals the local name: a
                // prefixed attribute has none.
                const QString local = attribute.name().toString();
                // For xlink:href the local name is href, and if no plain href stands beside it, an
                // empty value is stored under href. With a:id="1" and id="2" both passes store "2"
                // under id.
                QString value;
                for (const QXmlStreamAttribute &other : reader.attributes()) {
                    if (other.qualifiedName() == local) {
                        value = other.value().toString();
                        break;
                    }
                }
                info.attributes.insert(local, value);
            }
            openElements.append(info);
            break;
        }
        case QXmlStreamReader::Characters:
            characters(reader.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            if (!openElements.isEmpty())
                openElements.removeLast();
            // Outside mode 0 no element closes a record, so the whole reply gathers in current.
            if (mode == 0 && reader.qualifiedName() == QLatin1String("Item")) {
                records.append(current);
                current.clear();
            }
            break;
        default:
            break;
        }
    }
    // A stopped lookup leaves the loop without a reader error, so it is tested again here to keep
    // a partial result from being emitted.
    if (reader.hasError() || CScriptRunner::lookupStopped()) {
        qCDebug(lcOnline) << "XML reply:" << reader.errorString();
        searchKey.clear();
        return;
    }
    searchKey.clear();
    if (mode == 0)
        emit finishParserCommon(records);
    else
        emit finishParserDetail(current);
}

void XmlSaxHandler::characters(const QString &text)
{
    currentData = text;
    const int script = mode == 0 ? 0 : 1;
    // A package may have fewer scripts than the mode asks for; the text is then kept in
    // currentData but nothing runs.
    if (codeEntry < 0 || codeEntry >= package.entries.size()
        || script >= package.entries.at(codeEntry).scripts.size())
        return;
    CScriptRunner::run(engine, package.entries.at(codeEntry).scripts.at(script));
}

QVariant XmlSaxHandler::evaluateFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return CScriptRunner::run(engine, QString::fromLatin1(file.readAll()));
}
