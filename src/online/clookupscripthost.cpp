#include "clookupscripthost.h"

#include "csiteaddresses.h"

#include "cdatafile.h"
#include "onlinelog.h"
#include "script.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QTextDocumentFragment>

namespace {

void fillCodes(QStringList *names, QMap<QString, QString> *codes, const QVariantMap &all)
{
    *names = all.keys();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        codes->insert(it.key(), it.value().toString());
}

void putDefault(QStringList *names, QMap<QString, QString> *codes, const QVariantMap &defaults)
{
    if (defaults.size() != 1)
        return;
    names->prepend(defaults.firstKey());
    codes->insert(defaults.firstKey(), defaults.first().toString());
}

QString htmlToPlain(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

} // namespace

CLookupScriptHost::CLookupScriptHost(Script *engine)
    : QObject(engine)
    , engine(engine)
{
}

QString CLookupScriptHost::utf16ToString(const QString &text) const
{
    return CDataFile::decodeUnicodeEscapes(text);
}

void CLookupScriptHost::setParserLangColnect(const QVariantMap &defaults, const QVariantMap &all)
{
    fillCodes(&engine->localisations, &engine->localisationCodes, all);
    putDefault(&engine->localisations, &engine->localisationCodes, defaults);
}

void CLookupScriptHost::setParserLangAmazon(const QVariantMap &all)
{
    engine->localisations.clear();
    engine->localisationCodes.clear();
    fillCodes(&engine->localisations, &engine->localisationCodes, all);
}

void CLookupScriptHost::setParserLang(const QVariantMap &all, const QVariantMap &defaults)
{
    setParserLangColnect(defaults, all);
}

void CLookupScriptHost::setParserLang(const QVariantMap &all)
{
    setParserLangColnect(QVariantMap(), all);
}

void CLookupScriptHost::setParserSites(const QVariantList &sites)
{
    QStringList texts;
    for (const QVariant &site : sites)
        texts.append(site.toString());
    CSiteAddresses::setDeclaredSites(texts);
}

void CLookupScriptHost::setParserList(const QVariantList &list)
{
    engine->parserList.clear();
    for (const QVariant &name : list)
        engine->parserList.append(name.toString());
}

void CLookupScriptHost::setParserIndex(const QVariantMap &map)
{
    engine->categories.clear();
    engine->categoryCodes.clear();
    fillCodes(&engine->categories, &engine->categoryCodes, map);
}

void CLookupScriptHost::setParserListColnect(const QVariantMap &map)
{
    setParserIndex(map);
}

void CLookupScriptHost::setParserListAmazon(const QVariantMap &map)
{
    setParserIndex(map);
}

void CLookupScriptHost::setRequest(const QString &a, const QString &b, const QString &c)
{
    engine->requestUrl = a;
    engine->detailUrl = b;
    engine->itemUrl = c;
}

void CLookupScriptHost::setRequest(const QString &a, const QString &b)
{
    setRequest(a, b, QString());
}

void CLookupScriptHost::setRequest(const QString &a)
{
    setRequest(a, QString(), QString());
}

void CLookupScriptHost::setRequestAmazonCommon(const QString &url)
{
    qCDebug(lcOnline) << "setRequestAmazonCommon: " << url;
    engine->requestUrl = url;
}

void CLookupScriptHost::setRequestAmazonDetail(const QString &url)
{
    qCDebug(lcOnline) << "setRequestAmazonDetail: " << url;
    engine->requestUrl = url;
}

void CLookupScriptHost::setSearchResult(const QVariantList &images,
                                        const QVariantList &names,
                                        const QVariantList &ids)
{
    QStringList imageTexts;
    QStringList nameTexts;
    QStringList idTexts;
    for (const QVariant &v : images)
        imageTexts.append(v.toString());
    for (const QVariant &v : names)
        nameTexts.append(v.toString());
    for (const QVariant &v : ids)
        idTexts.append(v.toString());
    engine->handOverSearchResult(imageTexts, nameTexts, idTexts);
}

void CLookupScriptHost::setFields(const QVariantMap &map, const QString &url2, const QString &url3)
{
    engine->setFields(map, url2, url3);
}

void CLookupScriptHost::setFieldsColnect(const QString &category)
{
    engine->setFieldsColnect(category);
}

QString CLookupScriptHost::base64ForQuery(const QString &hex)
{
    QString text = QString::fromLatin1(QByteArray::fromHex(hex.toLatin1()).toBase64());
    text.replace(QLatin1Char('+'), QLatin1String("%2B"));
    text.replace(QLatin1Char('='), QLatin1String("%3D"));
    text.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return text;
}

QString CLookupScriptHost::toBase64(const QString &hex) const
{
    return base64ForQuery(hex);
}

void CLookupScriptHost::setParserSel(const QVariantList &fields)
{
    engine->listFields.clear();
    QString selection = QStringLiteral("NEW_SCRIPT;");
    for (const QVariant &field : fields) {
        engine->listFields.append(field.toString());
        selection += field.toString() + QLatin1Char(';');
    }
    if (engine->currentSource == QLatin1String("Colnect")) {
        for (const QString &key : qAsConst(engine->extraKeys)) {
            if (!selection.contains(QLatin1Char(';') + key + QLatin1Char(';')))
                selection += key + QLatin1Char(';');
        }
    }
    engine->selection = selection;
    qCDebug(lcOnline) << "Parser Sel:" << selection;
}

void CLookupScriptHost::setFieldsSetTmp(const QVariantList &list)
{
    engine->fieldMaps.clear();
    for (const QVariant &element : list) {
        const QVariantMap map = element.toMap();
        ParserFieldMap row;
        row.name = map.value(QStringLiteral("name")).toString();
        row.idName = map.value(QStringLiteral("idName")).toString();
        row.isHide = map.value(QStringLiteral("isHide")).toBool();
        row.type = ParserFieldMap::typeCode(map.value(QStringLiteral("type")).toString());
        engine->fieldMaps.append(row);
    }
}

void CLookupScriptHost::setReg(const QString &pattern, const QString &valuePattern)
{
    engine->ratingPattern = pattern;
    engine->ratingValuePattern = valuePattern;
}

QString CLookupScriptHost::getHtmlPage() const
{
    return engine->pageText;
}

void CLookupScriptHost::setCountry(const QVariant &value)
{
    engine->country = htmlToPlain(value.toString());
}

void CLookupScriptHost::setTheme(const QVariant &value)
{
    engine->themes = htmlToPlain(value.toStringList().join(QStringLiteral(", ")));
}

QString CLookupScriptHost::cleanBlock(const QVariant &value, bool *changed)
{
    *changed = false;
    if (!value.isValid() || value.toStringList().isEmpty())
        return QString();
    QString text = value.toStringList().first();
    text.remove(QLatin1String("<dd>"));
    text.remove(QLatin1String("</dd>"));
    text.remove(QLatin1Char('\n'));
    *changed = true;
    return text.split(QLatin1String("<br />")).join(QLatin1Char('\n'));
}

void CLookupScriptHost::setDescription(const QVariant &value)
{
    bool changed = false;
    const QString text = cleanBlock(value, &changed);
    if (changed)
        engine->description = text;
}

void CLookupScriptHost::setWatermark(const QVariant &value)
{
    bool changed = false;
    const QString text = cleanBlock(value, &changed);
    if (changed)
        engine->watermark = text;
}

void CLookupScriptHost::setFieldsRequest(const QString &url)
{
    engine->fieldsRequestUrl = url;
}

void CLookupScriptHost::scriptLog(const QVariant &value) const
{
    qCDebug(lcOnline) << "Log: " << value;
}

void CLookupScriptHost::setTypeOperation(const QString &source)
{
    engine->setTypeOperation(source);
}

void CLookupScriptHost::setLang(const QString &name)
{
    engine->setLang(name);
}

void CLookupScriptHost::abort()
{
    engine->abort();
}

QString CLookupScriptHost::searchName() const
{
    return engine->searchName;
}

QString CLookupScriptHost::searchCode() const
{
    return engine->searchCode;
}

QString CLookupScriptHost::catName() const
{
    return engine->categoryCodes.value(engine->searchIndex);
}

QString CLookupScriptHost::langCode() const
{
    return engine->localisationCodes.value(engine->langName);
}

QStringList CLookupScriptHost::rowsData() const
{
    return engine->rowsData;
}

QString CLookupScriptHost::resImage() const
{
    return engine->resImage;
}

QString CLookupScriptHost::operation() const
{
    return engine->operation;
}

QString CLookupScriptHost::responseGroup() const
{
    return engine->responseGroup;
}

QString CLookupScriptHost::searchIndex() const
{
    return engine->searchIndex;
}

QString CLookupScriptHost::timestamp() const
{
    const QString plain = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    engine->timestampPlain = plain;
    QString escaped = plain;
    return escaped.replace(QLatin1Char(':'), QLatin1String("%3A"));
}

QString CLookupScriptHost::idType() const
{
    return engine->idType;
}

QString CLookupScriptHost::itemId() const
{
    return engine->itemId;
}

QString CLookupScriptHost::login() const
{
    return engine->login;
}

QString CLookupScriptHost::typeCollect() const
{
    return engine->typeCollect;
}

QVariant CLookupScriptHost::detailData() const
{
    QVariantMap map;
    for (auto it = engine->detailData.constBegin(); it != engine->detailData.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void CLookupScriptHost::setDetailData(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return;
    const QVariantMap map = value.toMap();
    engine->detailData.clear();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        engine->detailData.insert(it.key(), it.value().toString());
}

QStringList CLookupScriptHost::listFields() const
{
    return engine->listFields;
}

void CLookupScriptHost::setListFields(const QStringList &list)
{
    engine->listFields = list;
}

QStringList CLookupScriptHost::extraKeys() const
{
    return engine->extraKeys;
}

void CLookupScriptHost::setExtraKeys(const QStringList &list)
{
    engine->extraKeys = list;
}

QString CLookupScriptHost::requestDetail() const
{
    return engine->requestDetail;
}

void CLookupScriptHost::setRequestDetail(const QString &url)
{
    engine->requestDetail = url;
}
