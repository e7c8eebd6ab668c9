/*
 * Runs an online lookup by alternating package scripts with network requests: a script block
 * leaves addresses, patterns or values in the members, and the code here sends the request and
 * passes the reply on. Amazon replies go to the XML reader, Colnect replies are cut up here for
 * its scripts, and other sources use the HTML page reader. setParser() has to come first because
 * it fills the entry index; a search or an import then sets currentSource, which chooses the path
 * of later item requests. Several methods wait in nested event loops, so other calls can arrive
 * before they return.
 */
#include "script.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "chtmlpagereader.h"
#include "clookupnetwork.h"
#include "clookupscripthost.h"
#include "cpicturelimit.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "ctranslate.h"
#include "onlinelog.h"
#include "xmlsaxhandler.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QXmlStreamReader>

#include <cmath>

namespace {

Script::HtmlReaderFactory &readerFactory()
{
    static Script::HtmlReaderFactory factory;
    return factory;
}

// Time limits in milliseconds, shared by all Script objects: for pictures and the rating page, for
// downloadPixmap(), and for items and their extra page.
int pictureWaitMs = 30000;
int pixmapWaitMs = 5000;
int itemWaitMs = 30000;

QString &catalogueSiteSetting()
{
    static QString address = [] {
        // Read once, at the first use; a variable that is unset or empty gives the built-in
        // address.
        const QString fromEnvironment = qEnvironmentVariable("SHELFKEEP_CATALOGUE_SITE");
        return fromEnvironment.isEmpty() ? QStringLiteral("https://colnect.com/") : fromEnvironment;
    }();
    return address;
}

// An item id as one segment of an address.
QString encodedId(const QString &id)
{
    // An id "12/3?x" becomes "12%2F3%3Fx", so it cannot add a path segment or a query.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The site's answer to a list request for a member it does not know.
const char memberNotFound[] = "Member not found";

// Waits for a reply to finish, at most `ms` milliseconds.
void waitFor(QNetworkReply *reply, int ms)
{
    // A finished reply does not send its signal again, so the loop would run until the timer. The
    // caller has to ask isFinished() afterwards, since a wait that ran out returns in the same
    // way.
    if (reply->isFinished())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

QString amazon()
{
    return QStringLiteral("Amazon");
}

QString colnect()
{
    return QStringLiteral("Colnect");
}

} // namespace

Script::Script(CDataFile *collection, QObject *parent)
    : QObject(parent)
    , collection(collection)
{
    init();
    // The factory has to be installed before the object is made; one set later does not reach it,
    // and without a reader the page sources end at the htmlReader checks.
    if (readerFactory())
        htmlReader = readerFactory()(this);
    if (htmlReader) {
        connect(htmlReader, &CHtmlPageReader::finishParserCommon, this, &Script::finishParserCommon);
        connect(htmlReader, &CHtmlPageReader::finishParserDetail, this, &Script::finishParserDetail);
        connect(htmlReader, &CHtmlPageReader::connectionFailed, this, &Script::pageConnectionFailed);
    }
}

Script::Script()
    : QObject(nullptr)
{
    init();
}

Script::~Script()
{
    // The XML reader was made without a parent and needs this. The page reader may have one, but a
    // QObject deleted by hand leaves its parent's list, so it is not deleted twice.
    delete htmlReader;
    delete xmlReader;
}

void Script::init()
{
    host = new CLookupScriptHost(this);
    CScriptRunner::prepare(engine, host);
    mainManager = new CLookupNetworkManager(this);
    fieldsManager = new CLookupNetworkManager(this);
    xmlReader = new XmlSaxHandler;
    connect(xmlReader, &XmlSaxHandler::finishParserCommon, this, &Script::finishParserCommon);
    connect(xmlReader, &XmlSaxHandler::finishParserDetail, this, &Script::finishParserDetail);
}

void Script::setHtmlReaderFactory(HtmlReaderFactory factory)
{
    readerFactory() = std::move(factory);
}

bool Script::servesSource(const CParserData &package, const QString &source)
{
    // These two names are matched as part of the text and need no entry in the package; other
    // sources need an entry of exactly their name.
    if (source.contains(amazon()) || source.contains(QLatin1String("Worldcat")))
        return true;
    if (source.isEmpty() || source.contains(QLatin1String("[#]")))
        return false;
    return package.entryPosition(source) >= 0;
}

void Script::setParser(const CParserData &newPackage)
{
    // Comes before indexEntries(), as that already runs the package's "Init" block.
    CScriptRunner::beginLookup();
    package = newPackage;
    indexEntries();
}

CParserData Script::loadParserFile(const QString &folder)
{
    return CParserData::loadFolder(folder);
}

void Script::indexEntries()
{
    // Inserting replaces an earlier value, so of two entries with the same name the later one is
    // used.
    entryIndex.clear();
    for (int i = 0; i < package.entries.size(); ++i)
        entryIndex.insert(package.entries.at(i).name, i);
    // The package declares its sites anew; another package's declarations do not carry over.
    CSiteAddresses::setDeclaredSites(QStringList());
    // Has to follow both the filling of the index, in which runNamed() looks the entry up, and the
    // clearing of the sites, which would wipe out what this block declares.
    if (entryIndex.contains(QStringLiteral("Init")))
        runNamed(QStringLiteral("Init"), 0);
    const auto xml = entryIndex.constFind(QStringLiteral("ParserXml"));
    if (xml != entryIndex.constEnd())
        xmlReader->setCode(package, xml.value());
}

bool Script::runBlock(int entry, int script)
{
    // A package need not have every block that is asked for. The result tells whether the block
    // exists, not whether its script succeeded.
    if (entry < 0 || entry >= package.entries.size() || script < 0
        || script >= package.entries.at(entry).scripts.size())
        return false;
    // The script text is copied: a script may hand the engine a new package while it runs.
    const QString text = package.entries.at(entry).scripts.at(script);
    CScriptRunner::run(engine, text);
    return true;
}

bool Script::runNamed(const QString &entryName, int script)
{
    // When the entry is absent nothing runs, and the members its block would have set keep their
    // earlier values. Callers that must notice this clear the member first, as setFieldsColnect()
    // does with fieldsRequestUrl.
    const auto found = entryIndex.constFind(entryName);
    if (found == entryIndex.constEnd())
        return false;
    return runBlock(found.value(), script);
}

QString Script::tr2(const QString &text) const
{
    if (collection && collection->settings)
        return translate(collection->settings->translations, text);
    return text;
}

void Script::setTypeOperation(const QString &source)
{
    CScriptRunner::beginLookup();
    if (entryIndex.contains(source)) {
        currentSource = source;
        runNamed(source, 0);
    } else {
        // A placeholder source: search() goes no further when the package has no entry of this
        // name.
        currentSource = QStringLiteral("ERROR");
    }
}

void Script::setLang(const QString &name)
{
    qCDebug(lcOnline) << "setLang: " << name;
    CScriptRunner::beginLookup();
    langName = name;
    // The list of fields depends on the language, see onFieldsColnect(), so it is requested again
    // once a category is known.
    if (!searchIndex.isEmpty() && currentSource == colnect())
        setFieldsColnect(searchIndex);
}

void Script::abort()
{
    // The flag stays set until the next search() or importColnect() clears it; syncColnect() reads
    // it before and after each wait.
    stopRequested = true;
    // The wait for the current item ends at once rather than after its time limit.
    if (syncLoop)
        syncLoop->quit();
}

void Script::setFieldsColnect(const QString &category)
{
    searchIndex = category;
    listFields.clear();
    selection.clear();
    // Cleared so that a block which sets no address is noticed below, instead of the previous
    // request being sent again.
    fieldsRequestUrl.clear();
    runNamed(colnect(), 4);
    if (fieldsRequestUrl.isEmpty())
        return;
    QNetworkReply *reply =
            fieldsManager->get(QNetworkRequest(QUrl::fromEncoded(fieldsRequestUrl.toUtf8())));
    // The reply is handled later from the event loop, so listFields is not yet filled from it when
    // this method returns.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFieldsColnect(reply); });
}

void Script::onFieldsColnect(QNetworkReply *reply)
{
    qCDebug(lcOnline) << "onFieldsColnect";
    const QString text = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    // An answer this short, such as "[]", holds no list, and the cut below would have nothing to
    // work on.
    if (text.size() <= 3)
        return;
    // Cuts the opening bracket and quote and the closing pair, then splits between the texts:
    // ["Name","Year"] has 15 characters, the middle 11 are Name","Year, and the result is Name and
    // Year.
    listFields = text.mid(2, text.size() - 4).split(QStringLiteral("\",\""));
    // Runs before the list is copied for the host, so changes the block makes to listFields are
    // included.
    runNamed(colnect(), 7);
    if (!langName.isEmpty() && langName != QLatin1String("English"))
        listFields.removeOne(QStringLiteral("Name En"));
    QVariantList fields;
    for (const QString &field : qAsConst(listFields))
        fields.append(field);
    host->setParserSel(fields);
    emit finishParserFieldColnect();
}

void Script::onSyncColnect(QNetworkReply *reply)
{
    qCDebug(lcOnline) << "onSyncColnect: " << reply->readAll();
    reply->deleteLater();
}

QStringList Script::requestFieldList(const QString &source, const QString &category)
{
    CScriptRunner::beginLookup();
    if (!hasInit())
        return QStringList();
    searchIndex = category;
    if (source == amazon())
        runNamed(amazon(), 3);
    else
        runNamed(colnect(), 4);
    // This is the list as the block left it; no reply is waited for here.
    return listFields;
}

void Script::importColnect(const QString &label,
                           const QString &category,
                           const QString &localisation,
                           const QString &member,
                           bool wishList)
{
    CScriptRunner::beginLookup();
    typeCollect = wishList ? QStringLiteral("wish_list") : QStringLiteral("collection");
    // In this mode handOverSearchResult() sends the ids out through checkLinks instead of showing
    // a result list, and setFields() reports each item with fieldsClose.
    importMode = true;
    // A new run is no longer stopped by an abort of an earlier one.
    stopRequested = false;
    currentSource = colnect();
    langName = localisation;
    sourceLabel = label;
    searchIndex = category;
    login = member;
    // If the block sets no address, sendSearchRequest() finds this empty and sends nothing.
    requestUrl.clear();
    runNamed(colnect(), 5);
    sendSearchRequest();
}

void Script::handOverSearchResult(const QStringList &images,
                                  const QStringList &names,
                                  const QStringList &ids)
{
    if (!importMode) {
        emit searchResult(images, names, ids);
        emit statusMes(images.isEmpty() ? tr2(QStringLiteral("Not found")) : QString());
        return;
    }
    // Remembers the size of the whole list; syncColnect() counts the ids missing from its own list
    // as already done.
    totalItems = ids.size();
    emit progress(0, QStringLiteral("0/") + QString::number(totalItems));
    emit checkLinks(ids);
}

void Script::syncColnect(const QStringList &ids)
{
    // With 10 items in all and 8 ids to load, a step is 10 percent, 2 items count as skipped and
    // the progress starts at 20 percent with "2/10". A total of zero gives step 0 instead of a
    // division by zero.
    const double step = totalItems > 0 ? 100.0 / totalItems : 0.0;
    const int skipped = qMax(0, totalItems - ids.size());
    double percent = skipped * step;
    emit progress(int(percent), QString::number(skipped) + QLatin1Char('/') + QString::number(totalItems));
    int done = skipped;
    int missed = 0;
    for (const QString &id : ids) {
        CScriptRunner::beginLookup();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool arrived = false;
        // fieldsClose may arrive while getDetail() is still running, when quitting a loop that has
        // not started has no effect. The flag records it, so the wait below is left out.
        const auto closed = connect(this, &Script::fieldsClose, &loop, [&arrived, &loop] {
            arrived = true;
            loop.quit();
        });
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        syncLoop = &loop;
        getDetail(id);
        // Started after getDetail(), so the limit covers the wait alone and not the time the call
        // itself takes.
        timer.start(itemWaitMs);
        if (!arrived && !stopRequested)
            loop.exec();
        // The loop is a local object; abort() must not find a pointer to it once this round is
        // over.
        syncLoop = nullptr;
        disconnect(closed);
        if (stopRequested)
            break;
        // Counts items that ran into the time limit and those whose reply failed, as
        // parseAndAddF() then quits the loop without fieldsClose.
        if (!arrived)
            ++missed;
        ++done;
        percent += step;
        // The values 0 and 100 are left to the reports before and after the loop, so rounding in
        // the added steps cannot announce the end early.
        if (percent > 0 && percent < 100)
            emit progress(int(percent), QString::number(done) + QLatin1Char('/') + QString::number(totalItems));
    }
    // A stopped run ends where it stopped; a run that passed items over is no success.
    if (stopRequested)
        return;
    emit progress(100, QString::number(ids.size() + skipped) + QLatin1Char('/') + QString::number(totalItems));
    if (missed > 0) {
        emit error(tr2(QStringLiteral("Some items could not be loaded")) + QStringLiteral(": ")
                   + QString::number(missed));
        return;
    }
    emit messageSuccessful(tr2(QStringLiteral("Synchronization was successful")));
}

QString Script::parseColnectLink(const QString &link) const
{
    // Without a known code for the category no link can be recognised, and the result is empty.
    const QString code = categoryCodes.value(searchIndex);
    if (code.isEmpty())
        return QString();
    QString site = catalogueSite();
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    // The site's address and the category code are matched as they stand, never as patterns.
    const QRegularExpression pattern(QStringLiteral("(") + QRegularExpression::escape(site)
                                     + QStringLiteral("\\w{2}/") + QRegularExpression::escape(code)
                                     + QLatin1Char('/') + QRegularExpression::escape(code.left(code.size() - 1))
                                     + QStringLiteral("/\\d+)"));
    // For the code "stamps" the path after the site must look like "en/stamps/stamp/123": two word
    // characters, the code, the code without its last letter, then digits. The result is "123";
    // text after the digits is ignored.
    const QRegularExpressionMatch match = pattern.match(link);
    if (!match.hasMatch())
        return QString();
    const QString whole = match.captured(0);
    return whole.mid(whole.lastIndexOf(QLatin1Char('/')) + 1);
}

void Script::setFields(const QVariantMap &map, const QString &url2, const QString &url3)
{
    found.clear();
    // Backslashes are taken out of the values, so "a\/b" is stored as "a/b".
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        found.values.insert(it.key(), it.value().toString().remove(QLatin1Char('\\')));
    // All four values go into one arg() call, which replaces the places in a single pass. Chained
    // calls could take a "%2F" from the encoded id for place 2.
    found.values.insert(QStringLiteral("Links"),
                        QStringLiteral("%1(%2)(%3):%4").arg(sourceLabel, searchIndex, langName, detailUrl + encodedId(itemId)));
    const QString countryKey = QStringLiteral("Country");
    const QString themesKey = QStringLiteral("Themes");
    const QString descriptionKey = QStringLiteral("Description");
    const QString watermarkKey = QStringLiteral("Watermark");
    // The extra page costs up to two more requests, so it is loaded when country or themes are
    // empty, or when the item has a description or watermark key at all.
    const bool needed = found.values.value(countryKey).isEmpty() || found.values.value(themesKey).isEmpty()
                        || found.values.contains(descriptionKey) || found.values.contains(watermarkKey);
    if (needed) {
        fetchExtraPage(detailUrl + encodedId(itemId));
        // Fills empty values and leaves existing ones alone. Description and watermark are filled
        // only where the item already has the key; country and themes are added even if it is
        // absent.
        const auto fill = [this](const QString &key, const QString &value, bool onlyPresent) {
            if (onlyPresent && !found.values.contains(key))
                return;
            if (found.values.value(key).isEmpty() && !value.isEmpty())
                found.values.insert(key, value);
        };
        fill(countryKey, country, false);
        fill(themesKey, themes, false);
        fill(descriptionKey, description, true);
        fill(watermarkKey, watermark, true);
    }
    // Both downloads wait for their reply, so the first picture comes before the second in the
    // list, and found is complete when the signals below go out.
    fetchPicture(url2, false);
    fetchPicture(url3, true);
    if (importMode)
        emit fieldsClose();
    emit blockInterface(false);
}

void Script::fetchExtraPage(const QString &url)
{
    // What an earlier item's page said must never fill this item.
    country.clear();
    themes.clear();
    description.clear();
    watermark.clear();
    pageText.clear();
    if (url.isEmpty())
        return;
    CLookupNetworkManager manager;
    // The site answers the item's address with a redirection to its page; it is followed
    // only to https on the same host, never wherever the answer points.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(QUrl::fromEncoded(url.toUtf8()));
    request.setRawHeader("User-Agent", "MyOwnBrowser 1.0");
    const QUrl first = request.url();
    QNetworkReply *reply = manager.get(request);
    waitFor(reply, itemWaitMs);
    // Stays empty when the wait ran out, and an empty header means that nothing is followed.
    QByteArray locationHeader;
    if (reply->isFinished())
        locationHeader = reply->rawHeader("Location");
    reply->abort();
    delete reply;
    // A relative answer such as "/en/item" is completed with the first address. An empty header
    // would resolve to that address itself, which is why the header is tested below too.
    const QUrl location = first.resolved(QUrl::fromEncoded(locationHeader));
    const bool follow = !locationHeader.isEmpty() && location.isValid()
                        && location.scheme().toLower() == QLatin1String("https")
                        && location.host().compare(first.host(), Qt::CaseInsensitive) == 0;
    if (follow) {
        request.setUrl(location);
        reply = manager.get(request);
        waitFor(reply, itemWaitMs);
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
            pageText = QString::fromUtf8(reply->readAll());
        reply->abort();
        delete reply;
    } else {
        qCDebug(lcOnline) << "extra page: redirection not followed:" << location.toString();
    }
    // The block also runs when pageText stayed empty; setFields() then uses what it leaves in
    // country, themes, description and watermark.
    runNamed(colnect(), 6);
}

QString Script::fieldSelection(const QString &source)
{
    CScriptRunner::beginLookup();
    if (!hasInit())
        return QString();
    // For Colnect no block runs here, and the selection is returned as it stands.
    if (source == amazon())
        runNamed(amazon(), 3);
    else if (source != colnect())
        runNamed(source, 1);
    return selection;
}

QList<ParserFieldMap> Script::declaredFields()
{
    CScriptRunner::beginLookup();
    runNamed(QStringLiteral("Init"), 1);
    return fieldMaps;
}

void Script::search(const QString &text,
                    const QString &code,
                    const QString &source,
                    const QString &category,
                    const QString &localisation)
{
    // Ends the import mode of an earlier run; otherwise the results would go to checkLinks and not
    // to the result list.
    importMode = false;
    stopRequested = false;
    CScriptRunner::beginLookup();
    if (!hasInit())
        return;
    searchName = text;
    searchCode = code;
    langName = localisation;
    sourceLabel = source;
    searchIndex = category;
    // Follows the assignments above, as it runs the source's first block, which can then work with
    // the new search values.
    setTypeOperation(source);

    if (currentSource == amazon()) {
        // A code is looked up directly as an item by block 2, a text goes to the search in block
        // 1.
        if (!code.isEmpty()) {
            idType = QStringLiteral("ISBN");
            itemId = code;
            runNamed(amazon(), 2);
        } else {
            runNamed(amazon(), 1);
        }
        // A stopped script may have left an unfinished address or an old one, so no request is
        // sent after it.
        if (!searchStopped())
            sendSearchRequest();
        return;
    }
    if (currentSource == colnect()) {
        runNamed(colnect(), 1);
        if (!searchStopped())
            sendSearchRequest();
        return;
    }
    if (!entryIndex.contains(currentSource))
        return;
    // Page sources search by text; a code given alone takes its place.
    if (!code.isEmpty() && text.isEmpty())
        searchName = code;
    runNamed(currentSource, 2);
    if (searchStopped())
        return;
    if (!htmlReader) {
        qCDebug(lcOnline) << "no page reader installed";
        return;
    }
    // Mode 0 marks a result list and mode 1 an item page; pageConnectionFailed() uses the mode to
    // decide what to report. Block 3 of the entry reads the loaded page.
    htmlReader->setMode(0);
    htmlReader->load(requestUrl, package, entryIndex.value(currentSource), 3);
}

void Script::sendSearchRequest()
{
    if (requestUrl.isEmpty())
        return;
    QNetworkRequest request(QUrl::fromEncoded(requestUrl.toUtf8()));
    // A search still under way is not aborted here, but its reply no longer equals pendingReply
    // and is dropped when it finishes.
    pendingReply = mainManager->get(request);
    requestPending = true;
    QNetworkReply *reply = pendingReply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinishedSearchRec(reply); });
}

void Script::onFinishedSearchRec(QNetworkReply *reply)
{
    // Without a collection, and for a search that a later one replaced or that was aborted,
    // the reply is dropped.
    if (!collection || reply != pendingReply) {
        reply->deleteLater();
        return;
    }
    resImage = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    // Reset before scripts and signals run, since a receiver may start a new search whose reply
    // must not be overwritten here.
    pendingReply = nullptr;
    requestPending = false;
    if (currentSource == amazon()) {
        xmlReader->parse(resImage.toUtf8(), 0);
        // If the scripts were stopped during the parse, an empty list and the reason follow
        // whatever the parse has already reported.
        searchStopped();
    } else if (currentSource == colnect()) {
        // The site reports a search without results in several forms: a text starting with "No",
        // an unknown member, an empty body or an empty array.
        const bool empty = resImage.startsWith(QLatin1String("No"))
                           || resImage.startsWith(QLatin1String(memberNotFound)) || resImage.isEmpty()
                           || resImage == QLatin1String("[]");
        if (!empty) {
            runNamed(colnect(), 2);
            return;
        }
        emit searchResult(QStringList(), QStringList(), QStringList());
        emit statusMes(tr2(QStringLiteral("Not found")));
        // In an import "[]" is a member with an empty list; the other forms are reported as a
        // wrong login.
        if (importMode)
            emit error(resImage == QLatin1String("[]") ? tr2(QStringLiteral("List is empty"))
                                                       : tr2(QStringLiteral("Wrong login")));
    } else if (resImage.isEmpty()) {
        emit searchResult(QStringList(), QStringList(), QStringList());
        emit statusMes(tr2(QStringLiteral("Not found")));
    } else {
        runNamed(currentSource, 2);
        searchStopped();
    }
}

bool Script::searchStopped()
{
    if (!CScriptRunner::lookupStopped())
        return false;
    // The empty list is sent along with the reason, so receivers still get an end to their search.
    // The result true tells the caller to go no further.
    emit searchResult(QStringList(), QStringList(), QStringList());
    emit statusMes(tr2(CScriptRunner::stopReason()));
    return true;
}

bool Script::itemStopped()
{
    if (!CScriptRunner::lookupStopped())
        return false;
    // Partial values are dropped before fieldsClose, which tells receivers that the item is done
    // and also ends a wait in syncColnect().
    found.clear();
    emit statusMes(tr2(CScriptRunner::stopReason()));
    emit blockInterface(false);
    emit fieldsClose();
    return true;
}

void Script::abortRequest()
{
    if (requestPending && pendingReply) {
        requestPending = false;
        QNetworkReply *reply = pendingReply;
        // Has to come before abort(), which sends finished() at once: onFinishedSearchRec() then
        // sees a reply that is no longer current and just deletes it.
        pendingReply = nullptr;
        reply->abort();
    }
}

void Script::finishParserCommon(const QList<QMap<QString, QString>> &records)
{
    QStringList images;
    QStringList names;
    QStringList ids;
    // One value per record goes into each list, empty where the record lacks the key, so the same
    // index means the same record in all three.
    for (const auto &record : records) {
        images.append(record.value(QStringLiteral("image")));
        names.append(record.value(QStringLiteral("name")));
        ids.append(record.value(QStringLiteral("id")));
    }
    emit searchResult(images, names, ids);
    // Records found before a stop are still shown; the reason takes the place of "Not found" when
    // there are none.
    if (names.isEmpty() && CScriptRunner::lookupStopped())
        emit statusMes(tr2(CScriptRunner::stopReason()));
    else
        emit statusMes(names.isEmpty() ? tr2(QStringLiteral("Not found")) : QString());
}

void Script::pageConnectionFailed()
{
    // A site that cannot be reached is no site without a match: the user is told so.
    const QString text = tr2(QStringLiteral("Unable to connect and get data!"));
    // While an item page is loading, the result list stays as it is; the interface is released and
    // the wait for the item ended instead.
    if (htmlReader && htmlReader->mode() == 1) {
        emit statusMes(text);
        emit connectionFailed();
        emit blockInterface(false);
        emit fieldsClose();
        return;
    }
    emit searchResult(QStringList(), QStringList(), QStringList());
    emit statusMes(text);
    emit connectionFailed();
}

void Script::getDetail(const QString &id)
{
    CScriptRunner::beginLookup();
    if (currentSource == amazon() || currentSource == colnect())
        getDetailData(id, QStringLiteral("ASIN"));
    else
        getDetailPage(id);
}

void Script::getDetailByIsbn(const QString &isbn)
{
    if (currentSource != amazon())
        return;
    CScriptRunner::beginLookup();
    xmlReader->setSearchKey(isbn);
    getDetailData(isbn, QStringLiteral("ISBN"));
}

void Script::getDetailData(const QString &id, const QString &type)
{
    if (!hasInit())
        return;
    itemId = id;
    if (!importMode)
        emit blockInterface(true);
    QUrl address;
    if (currentSource == amazon()) {
        idType = type;
        // Block 2 builds requestUrl, so itemId and idType have to be set before it runs.
        runNamed(amazon(), 2);
        if (itemStopped())
            return;
        qCDebug(lcOnline) << "getDetailDataAmazon: " << requestUrl;
        address = QUrl::fromEncoded(requestUrl.toUtf8());
    } else {
        // The id is the site's word: it is one segment of the address, never more of its path
        // or a query.
        address = QUrl(itemUrl + encodedId(id), QUrl::StrictMode);
        qCDebug(lcOnline) << "urlRequest3 + id: " << address;
    }
    QNetworkReply *reply = mainManager->get(QNetworkRequest(address));
    // Remembers the newest item request; parseAndAddF() drops the answer to any other, such as one
    // that comes after its time limit when the next item has been requested.
    itemReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { parseAndAddF(reply); });
}

void Script::parseAndAddF(QNetworkReply *reply)
{
    const QString text = QString::fromUtf8(reply->readAll());
    // Deletion waits for the event loop, so the error of the reply can still be read below.
    reply->deleteLater();
    if (reply != itemReply)
        return;
    itemReply = nullptr;
    if (currentSource == amazon()) {
        xmlReader->parse(text.toUtf8(), 1);
        itemStopped();
    } else if (currentSource == colnect()) {
        // A failed answer holds no item: nothing is made of it, and the wait for it ends.
        if (reply->error() != QNetworkReply::NoError || text.isEmpty()) {
            qCDebug(lcOnline) << "item reply failed:" << reply->errorString();
            if (syncLoop)
                syncLoop->quit();
            return;
        }
        // An array of texts in which a null stands between two runs of texts.
        const QString inner = text.mid(2, qMax(0, text.size() - 4));
        // Keeps the positions of the array: ["a","b",null,"c"] is split at the null into two runs,
        // and rowsData becomes a, b, an empty text, c. Without the empty text all later indexes
        // would shift by one.
        const QStringList parts = inner.split(QStringLiteral("\",null,\""));
        rowsData.clear();
        for (int i = 0; i < parts.size(); ++i) {
            rowsData.append(parts.at(i).split(QStringLiteral("\",\"")));
            if (i + 1 < parts.size())
                rowsData.append(QString());
        }
        runNamed(colnect(), 3);
    }
}

void Script::getDetailPage(const QString &id)
{
    itemId = id;
    // Block 4 sets requestDetail, and block 5 reads the page that is loaded from it; the record
    // comes back through finishParserDetail().
    runNamed(currentSource, 4);
    if (itemStopped())
        return;
    if (!htmlReader) {
        qCDebug(lcOnline) << "no page reader installed";
        return;
    }
    htmlReader->setMode(1);
    htmlReader->load(requestDetail, package, entryIndex.value(currentSource, -1), 5);
}

void Script::finishParserDetail(const QMap<QString, QString> &record)
{
    qCDebug(lcOnline) << "detail Data: " << record;
    if (currentSource == amazon())
        applyDetailAmazon(record);
    else
        applyDetail(record);
    // Asked after the record was applied, because both ways of applying it run a script that may
    // itself be stopped.
    if (CScriptRunner::lookupStopped()) {
        // What a stopped lookup found is not the item's.
        found.clear();
        emit statusMes(tr2(CScriptRunner::stopReason()));
    }
    emit blockInterface(false);
    emit fieldsClose();
}

void Script::applyDetail(QMap<QString, QString> record)
{
    // The script works on the member, not on the parameter: the record is put there for block 6
    // and taken back with its changes.
    detailData = record;
    runNamed(currentSource, 6);
    record = detailData;
    found.clear();
    // Walks the local copy, because fetchPicture() handles events while it waits and detailData
    // could change meanwhile.
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        if (it.key() == QLatin1String("imgUrl"))
            fetchPicture(it.value(), false);
        else
            found.values.insert(it.key(), it.value());
    }
}

void Script::applyDetailAmazon(QMap<QString, QString> record)
{
    found.clear();
    if (record.isEmpty())
        return;
    runNamed(amazon(), 4);
    qCDebug(lcOnline) << "DETAIL_DATA:" << detailData.size();
    // Values from the script replace those of the same key in the record.
    for (auto it = detailData.constBegin(); it != detailData.constEnd(); ++it)
        record.insert(it.key(), it.value());
    if (record.value(QStringLiteral("HasReviews")) == QLatin1String("true"))
        record.insert(QStringLiteral("Rating"), fetchRating(record.value(QStringLiteral("IFrameURL"))));
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        QString value = it.value();
        // Matches keys that merely contain "imgUrl", so one record can bring several pictures;
        // they are loaded in key order.
        if (it.key().contains(QLatin1String("imgUrl"))) {
            fetchPicture(value, false);
            continue;
        }
        if (it.key() == QLatin1String("Links")) {
            // Cuts the link at the encoded question mark, which drops its query: "item%3Ftag"
            // becomes "item".
            const int cut = value.indexOf(QLatin1String("%3F"));
            if (cut >= 0)
                value = value.left(cut);
            // With index "Books" and language "US" the text is "Amazon(Books)(US):" and the link;
            // for "All" or no index that part is left out.
            if (searchIndex != QLatin1String("All") && !searchIndex.isEmpty())
                value = QStringLiteral("Amazon(%1)(%2):%3").arg(searchIndex, langName, value);
            else
                value = QStringLiteral("Amazon(%1):%2").arg(langName, value);
        } else if (it.key() == QLatin1String("Description")) {
            value = QTextDocumentFragment::fromHtml(value).toPlainText();
        }
        found.values.insert(it.key(), value);
    }
}

void Script::fetchPicture(const QString &url, bool second)
{
    QString address = url;
    // Each backslash followed by a slash becomes a hyphen, so "a\/b" is requested as "a-b".
    address.replace(QLatin1String("\\/"), QLatin1String("-"));
    CLookupNetworkManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromEncoded(address.toUtf8())));
    waitFor(reply, pictureWaitMs);
    // A picture that takes too long is given up, and the item goes on without it.
    if (!reply->isFinished()) {
        reply->abort();
        delete reply;
        return;
    }
    if (second)
        imreplyFinished2(reply);
    else
        imreplyFinished(reply);
}

void Script::imreplyFinished(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::NoError) {
        const QImage image = CPictureLimit::readData(reply->readAll());
        // Data that gives no picture is passed over, so the list holds no null images.
        if (!image.isNull())
            found.pictures.append(image);
    }
    reply->deleteLater();
}

void Script::imreplyFinished2(QNetworkReply *reply)
{
    imreplyFinished(reply);
}

QString Script::fetchRating(const QString &url)
{
    if (url.isEmpty())
        return QStringLiteral("1");
    // Has to run before the two patterns are used below, as the block can set them. "1" is the
    // result whenever no rating can be read.
    runNamed(QStringLiteral("Other"), 0);
    CLookupNetworkManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromEncoded(url.toUtf8())));
    waitFor(reply, pictureWaitMs);
    const QString page = reply->isFinished() ? QString::fromLatin1(reply->readAll()) : QString();
    reply->abort();
    delete reply;
    const QRegularExpressionMatch outer = QRegularExpression(ratingPattern).match(page);
    if (ratingPattern.isEmpty() || !outer.hasMatch())
        return QStringLiteral("1");
    // The second pattern searches just the passage the first one found, so numbers elsewhere on
    // the page do not count. No match gives an empty text, which fails the conversion.
    const QRegularExpressionMatch inner =
            QRegularExpression(ratingValuePattern).match(outer.captured(0));
    bool ok = false;
    const double value = inner.captured(0).toDouble(&ok);
    if (!ok)
        return QStringLiteral("1");
    // Rounds to the nearest whole number with halves going up: 4.4 gives "4" and 4.5 gives "5".
    return QString::number(std::floor(value + 0.5), 'g', 6);
}

QImage Script::downloadPixmap(const QString &url)
{
    // A result without a picture costs no wait.
    if (url.isEmpty())
        return QImage();
    CLookupNetworkManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    waitFor(reply, pixmapWaitMs);
    QImage image;
    // A wait that ran out or a failed reply leaves the image null, which is how the caller sees
    // that there is none.
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
        image = CPictureLimit::readData(reply->readAll());
    reply->abort();
    delete reply;
    return image;
}

QVariant Script::evaluateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qCDebug(lcOnline) << "Error: script not open";
    const QString text = QString::fromLatin1(file.readAll());
    return CScriptRunner::run(engine, text);
}

QStringList Script::xmlElementTexts(const QString &xml, const QString &elementName)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        // Reading the text moves past the element's end tag, so an element of the same name inside
        // it is part of that text and not listed again. After a parse error the texts found so far
        // are returned.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == elementName)
            texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return texts;
}

void Script::setPictureTimeout(int ms)
{
    pictureWaitMs = ms;
}

void Script::setPixmapTimeout(int ms)
{
    pixmapWaitMs = ms;
}

void Script::setItemTimeout(int ms)
{
    itemWaitMs = ms;
}

QString Script::catalogueSite()
{
    return catalogueSiteSetting();
}

void Script::setCatalogueSite(const QString &address)
{
    // Replaces the value for the whole process, so Script objects that already exist use the new
    // address too.
    catalogueSiteSetting() = address;
}
