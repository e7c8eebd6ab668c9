/*
 * Runs a script's CSS searches on the page held by ParserHtml and passes the script's result on
 * through the reader's signals. Searches build a stack in reader->levels: a search of the whole
 * frame starts it afresh, a search inside a found element adds a level, and later calls name an
 * element by level and index, with level -1 for the newest. The script ends by calling setRequest,
 * whose argument is read according to the reader's mode.
 */
#include "chtmlscripthost.h"

#include "onlinelog.h"
#include "parserhtml.h"

#include <QDebug>
#include <QWebElement>
#include <QWebFrame>

namespace {

// An empty attribute name keeps every element and ignores the value. Otherwise the whole attribute
// must be equal: "btn" does not match class="btn big". A missing attribute reads as empty, so an
// empty value matches elements without it.
QList<QWebElement> matching(const QWebElementCollection &found,
                            const QString &attribute,
                            const QString &value)
{
    QList<QWebElement> result;
    for (const QWebElement &element : found) {
        if (attribute.isEmpty() || element.attribute(attribute) == value)
            result.append(element);
    }
    return result;
}

} // namespace

CHtmlScriptHost::CHtmlScriptHost(ParserHtml *reader)
    : QObject(reader)
    , reader(reader)
{
}

QStringList CHtmlScriptHost::getElements(int level,
                                         int index,
                                         const QString &selector,
                                         const QString &attribute,
                                         const QString &value)
{
    qCDebug(lcOnline) << "getElement";
    const QWebElement element = reader->elementAt(level, index);
    if (element.isNull())
        return QStringList();
    QStringList texts;
    for (const QWebElement &e : matching(element.findAll(selector), attribute, value))
        texts.append(e.toPlainText());
    qCDebug(lcOnline) << "val: " << texts;
    return texts;
}

QString CHtmlScriptHost::getAtribute(int level,
                                     int index,
                                     const QString &selector,
                                     const QString &attribute)
{
    const QWebElement element = reader->elementAt(level, index);
    if (element.isNull())
        return QString();
    const QWebElementCollection found = element.findAll(selector);
    if (found.count() == 0)
        return QString();
    // The last match counts, so of three matches the third is read. No match and a missing
    // attribute both give an empty string.
    return found.last().attribute(attribute);
}

int CHtmlScriptHost::findAllElements(const QString &selector,
                                     const QString &attribute,
                                     const QString &value)
{
    // Cleared even if the new search finds nothing, so elements of an earlier search or page
    // cannot be addressed by mistake.
    reader->levels.clear();
    const QList<QWebElement> found =
            matching(reader->frame->findAllElements(selector), attribute, value);
    if (!found.isEmpty())
        reader->levels.append(found);
    return found.size();
}

int CHtmlScriptHost::findAllElements(int level,
                                     int index,
                                     const QString &selector,
                                     const QString &attribute,
                                     const QString &value)
{
    const QWebElement element = reader->elementAt(level, index);
    if (element.isNull())
        return 0;
    const QList<QWebElement> found = matching(element.findAll(selector), attribute, value);
    // With levels 0 and 1 present, four hits become level 2 with indexes 0 to 3. No hits add no
    // level, so -1 still means level 1 and the script must not call arrRemoveLast for that search.
    if (!found.isEmpty())
        reader->levels.append(found);
    qCDebug(lcOnline) << "findAllElements: " << found.size();
    return found.size();
}

void CHtmlScriptHost::setRequest(const QVariant &value)
{
    qCDebug(lcOnline) << "value: " << value;
    // ParserHtml::loadFinish sends an empty result for a stopped script while this is false;
    // setting it prevents a second answer.
    reader->delivered = true;
    if (reader->mode() != 0) {
        QMap<QString, QString> record;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            record.insert(it.key(), it.value().toString());
        emit reader->finishParserDetail(record);
        return;
    }
    QList<QMap<QString, QString>> records;
    // A value that is not a list gives no records, and the empty list is still sent, so the lookup
    // ends.
    for (const QVariant &element : value.toList()) {
        QMap<QString, QString> record;
        const QVariantMap map = element.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            record.insert(it.key(), it.value().toString());
        records.append(record);
    }
    emit reader->finishParserCommon(records);
}

void CHtmlScriptHost::arrRemoveLast()
{
    if (!reader->levels.isEmpty())
        reader->levels.removeLast();
}
