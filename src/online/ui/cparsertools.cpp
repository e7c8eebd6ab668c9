/*
 * Evaluates a parser package's scripts against the elements of a loaded web page and collects what
 * they find. The walk puts each element into currentElement before the script runs there; the
 * script calls back through the host object, which has to be registered first, into the helpers,
 * result lists and setters here. Single values gather in `found` until applyFields turns them into
 * an item. Item pictures arrive asynchronously and are counted down to loadedImage, while a result
 * picture is fetched inside a local event loop that holds up the script.
 */
#include "cparsertools.h"

#include "cappsettings.h"
#include "cfoundvaluewriter.h"
#include "clookupnetwork.h"
#include "cparsersettings.h"
#include "cparsertoolsscripthost.h"
#include "cpicturelimit.h"
#include "cscriptrunner.h"
#include "ctranslate.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {
// One limit shared by every window, since it belongs to the file and not to an object.
int pictureWaitMs = 5000;
}

CParserTools::CParserTools(QWidget *parent)
    : QWidget(parent)
{ }

CParserTools::~CParserTools()
{
    if (pictureReply)
        pictureReply->abort();
}

void CParserTools::registerScriptHost()
{
    // The host is created once and reused by later calls; as a child of the window it is deleted
    // along with it.
    if (!host)
        host = new CParserToolsScriptHost(this);
    CScriptRunner::prepare(engine, host);
}

// --- element helpers --------------------------------------------------------------------------

QWebElement CParserTools::ancestor(int n) const
{
    // Climbs n parents: 0 gives the current element, 2 its grandparent. The climb ends at the
    // first null element, so an n beyond the top of the tree gives a null element, whose tag name
    // and attributes read as empty text.
    QWebElement element = currentElement;
    for (int i = 0; i < n && !element.isNull(); ++i)
        element = element.parent();
    return element;
}

QString CParserTools::getWebTagName() const
{
    return currentElement.tagName().toLower();
}

QString CParserTools::getAttribute(const QString &name, int n) const
{
    const QString value = currentElement.attribute(name);
    // The default n of 1 lowers the case, which suits comparisons; a link with a case-sensitive
    // path has to be read with another n.
    return n == 1 ? value.toLower() : value;
}

// The flag works the other way round from getAttribute: 1 keeps the case and other values lower
// it.
QString CParserTools::getPlainText(int n) const
{
    const QString text = currentElement.toPlainText();
    return n == 1 ? text : text.toLower();
}

int CParserTools::elementIsNull(int n) const
{
    return ancestor(n).isNull() ? 1 : 0;
}

QString CParserTools::getPWebTagName(int n) const
{
    return ancestor(n).tagName().toLower();
}

QString CParserTools::getPAttribute(const QString &name, int n) const
{
    return ancestor(n).attribute(name).toLower();
}

// --- text helpers -----------------------------------------------------------------------------

int CParserTools::indexOf(const QString &s, const QString &sub, int n)
{
    // A non-zero n starts the search at the second character, yet the result still counts from the
    // start of the text: "a" in "aXa" gives 0 with n = 0 and 2 with n = 1. No match gives -1.
    return s.indexOf(sub, n == 0 ? 0 : 1, Qt::CaseSensitive);
}

// Differs from strLeft for a negative n: empty text here, the whole text there.
QString CParserTools::truncate(const QString &s, int n)
{
    return n < 0 ? QString() : s.left(n);
}

int CParserTools::strSize(const QString &s)
{
    return s.size();
}

QString CParserTools::strAt(const QString &s, int i)
{
    // An index outside the text gives an empty string, so a script may step past the end without
    // an out-of-range access.
    if (i < 0 || i >= s.size())
        return QString();
    return QString(s.at(i));
}

QString CParserTools::simplified(const QString &s)
{
    return s.simplified();
}

int CParserTools::startsWith(const QString &s, const QString &p)
{
    return s.startsWith(p, Qt::CaseInsensitive) ? 1 : 0;
}

int CParserTools::endsWith(const QString &s, const QString &p)
{
    return s.endsWith(p, Qt::CaseInsensitive) ? 1 : 0;
}

namespace {
// Shared by splitSize and splitAt so that their counts and indexes agree for the same n. "a,,b"
// split at "," has two parts with n = 1, which drops empty ones, and three with n = 0. Other
// values of n are refused, leaving a size of 0 and empty parts.
bool splitParts(const QString &text, const QString &sep, int n, QStringList *parts)
{
    if (n != 0 && n != 1)
        return false;
    *parts = text.split(sep, n == 1 ? Qt::SkipEmptyParts : Qt::KeepEmptyParts, Qt::CaseSensitive);
    return true;
}
} // namespace

int CParserTools::splitSize(const QString &sep, const QString &text, int n)
{
    QStringList parts;
    return splitParts(text, sep, n, &parts) ? parts.size() : 0;
}

QString CParserTools::splitAt(const QString &text, const QString &sep, int i, int n)
{
    QStringList parts;
    if (!splitParts(text, sep, n, &parts) || i < 0 || i >= parts.size())
        return QString();
    return parts.at(i);
}

QString CParserTools::replace(const QString &s, const QString &before, const QString &after)
{
    // QString::replace edits in place, hence the copy. Case is ignored in the search, unlike in
    // indexOf.
    return QString(s).replace(before, after, Qt::CaseInsensitive);
}

int CParserTools::chrIsDigit(const QString &s)
{
    // Only the first character counts, and only ASCII digits: "7th" gives 1, "n7" and empty text
    // give 0.
    return !s.isEmpty() && s.at(0) >= QLatin1Char('0') && s.at(0) <= QLatin1Char('9') ? 1 : 0;
}

QString CParserTools::strLower(const QString &s)
{
    return s.toLower();
}

QString CParserTools::strLeft(const QString &s, int n)
{
    return n < 0 ? s : s.left(n);
}

QString CParserTools::strRight(const QString &s, int n)
{
    return n < 0 ? s : s.right(n);
}

QString CParserTools::strChop(const QString &s, int n)
{
    if (n <= 0)
        return s;
    // Chopping the whole length or more leaves empty text: "abc" with n = 2 gives "a", with n = 5
    // nothing.
    return n >= s.size() ? QString() : s.left(s.size() - n);
}

QString CParserTools::strNumOnly(const QString &s)
{
    // Separators are kept as they stand, so "USD 1,250.50" becomes "1,250.50"; the result is still
    // text and may not convert to a number directly.
    static const QRegularExpression other(QStringLiteral("[^0-9,.]"));
    return QString(s).remove(other);
}

QString CParserTools::strMid(const QString &s, int pos, int len)
{
    // A position equal to the size is allowed and gives empty text. A negative len takes
    // everything from pos onwards.
    if (pos < 0 || pos > s.size())
        return QString();
    return s.mid(pos, len);
}

bool CParserTools::strContains(const QString &s, const QString &sub, int n)
{
    return s.contains(sub, n == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

void CParserTools::strSave(int k, const QString &v)
{
    scratch.insert(k, v);
}

QString CParserTools::strGet(int k)
{
    // Reading removes the entry, so a second strGet with the same key gives empty text unless
    // strSave ran in between.
    return scratch.take(k);
}

// --- duplicate guard --------------------------------------------------------------------------

bool CParserTools::isAddVal(const QString &key, const QString &v, int n) const
{
    const QStringList values = checkVals.value(key);
    // Compares whole entries, not parts of them: a stored "Anna" does not match "Ann". With n = 0
    // the case is ignored.
    return values.contains(v, n != 0 ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void CParserTools::addCheckVal(const QString &key, const QString &v)
{
    checkVals[key].append(v);
}

// --- result pictures --------------------------------------------------------------------------

void CParserTools::setResultPictureTimeout(int ms)
{
    pictureWaitMs = ms;
}

int CParserTools::resultPictureTimeout()
{
    return pictureWaitMs;
}

void CParserTools::appendToAhrefpx()
{
    if (pictureReply)
        pictureReply->abort();
    if (ahrefi.isEmpty()) {
        // A result without a picture link still gets its place, so that the pictures stay
        // paired with their results.
        ahrefpx.append(QPixmap());
        return;
    }
    CLookupNetworkManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(ahrefi.last(), QUrl::TolerantMode)));
    pictureReply = reply;
    // Holds up the calling script until the reply finishes or the limit expires, whichever is
    // first. Events are still handled meanwhile, so other code of the window can run before exec()
    // returns.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(pictureWaitMs);
    loop.exec();
    QPixmap picture;
    // After a timeout or an error the picture stays null but is appended all the same, which keeps
    // the list's positions in step with the results.
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
        picture = QPixmap::fromImage(CPictureLimit::readData(reply->readAll()));
    ahrefpx.append(picture);
    reply->abort();
    pictureReply = nullptr;
    // The link is used up by its download. The list is checked again because code run by the event
    // loop may have emptied it.
    if (!ahrefi.isEmpty())
        ahrefi.removeLast();
    delete reply;
}

// --- item pictures ----------------------------------------------------------------------------

bool CParserTools::requestPicture(QNetworkAccessManager *manager, const QString &url)
{
    if (!manager)
        return false;
    const QString decoded = QUrl::fromPercentEncoding(url.toLatin1());
    QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(decoded, QUrl::StrictMode)));
    // The stamp lets takePicture tell this lookup's answers from those of an earlier one.
    reply->setProperty("skLookupSerial", pictureSerial);
    ++pendingPictures;
    return true;
}

void CParserTools::getImg(const QString &url)
{
    requestPicture(pictureManager, url);
}

void CParserTools::getImg2(const QString &url)
{
    requestPicture(pictureManager2, url);
}

void CParserTools::takePicture(QNetworkReply *reply)
{
    const QImage picture = CPictureLimit::readData(reply->readAll());
    reply->deleteLater();
    // A stale answer must leave the counter alone, or the current lookup would be reported as
    // complete too early.
    if (pendingPictures <= 0 || reply->property("skLookupSerial").toInt() != pictureSerial)
        return; // an answer of a lookup that was given up
    if (!picture.isNull())
        found.pictures.append(picture);
    // Unreadable pictures count as answered too: with three requests and one bad picture, two are
    // stored and loadedImage is still emitted once, after the third answer.
    if (--pendingPictures == 0)
        emit loadedImage();
}

void CParserTools::imreplyFinished(QNetworkReply *reply)
{
    takePicture(reply);
}

void CParserTools::imreplyFinished2(QNetworkReply *reply)
{
    takePicture(reply);
}

// --- found values -----------------------------------------------------------------------------

void CParserTools::setValue(const QString &label, const QString &text)
{
    found.values.insert(label, text);
}

void CParserTools::setRating(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Caps whole numbers at 5: "8" becomes "5", while "3" and text that is no integer, such as
    // "4.5", are stored unchanged.
    setValue(QStringLiteral("Rating"), ok && value > 5 ? QStringLiteral("5") : text);
}

void CParserTools::setAddAuthor(const QString &name, bool check)
{
    if (check && isAddVal(QStringLiteral("Author"), name, 0))
        return;
    // The comma separates names in the joined "Authors" value, so it may not occur within one:
    // "Smith, Anna" is added as "Smith Anna".
    const QString plain = QString(name).remove(QLatin1Char(','));
    QString &authors = found.values[QStringLiteral("Authors")];
    if (!authors.isEmpty())
        authors += QStringLiteral(", ");
    authors += plain;
    addCheckVal(QStringLiteral("Author"), plain);
}

void CParserTools::applyFields(const QString &script)
{
    // Built only for its rows and never shown; false selects the mapping for adding items instead
    // of the updater's.
    CParserSettings mapping(dataFile, script, nullptr, false);
    newItem = CFoundValueWriter::makeItem(dataFile, found, mapping.rows);
    found.clear();
}

// --- packages and pages -----------------------------------------------------------------------

CParserData CParserTools::loadParserFile(CAppSettings *settings)
{
    if (!settings)
        return CParserData();
    const QString folder = settings->dataRoot + QStringLiteral("/TavrinFS/");
    qDebug() << "dir: " << folder;
    CParserData package = CParserData::loadFolder(folder);
    // Until the add-on update brings the user a package, the copy shipped with the program
    // serves.
    if (package.entries.isEmpty() && !settings->templatesFolder.isEmpty())
        package = CParserData::loadFolder(settings->templatesFolder + QStringLiteral("parsers"));
    return package;
}

void CParserTools::runScript(const QString &script)
{
    CScriptRunner::run(engine, script);
}

void CParserTools::runScriptOnElements(const QWebElement &root, const QString &script)
{
    // The walk shares the lookup's budget: once its scripts are stopped, no element is read.
    for (QWebElement child = root.firstChild(); !child.isNull() && !CScriptRunner::lookupStopped();
         child = child.nextSibling()) {
        // The element is set before the script and its children follow afterwards, so a parent is
        // read before its descendants: for a p holding a b, followed by an i, the order is p, b,
        // i. The root itself is not visited.
        currentElement = child;
        runScript(script);
        runScriptOnElements(child, script);
    }
    // Helpers called after the walk see a null element instead of the last one read.
    currentElement = QWebElement();
}

bool CParserTools::isLoadable(const QUrl &url)
{
    return url.isValid() && CLookupNetworkManager::isAllowed(url);
}

// The page has no parent, so the caller owns it; its network manager is a child of the page and
// goes with it. The settings are made before anything can be loaded.
QWebPage *CParserTools::newReadingPage(bool loadImages)
{
    auto *page = new QWebPage;
    QWebSettings *s = page->settings();
    s->setAttribute(QWebSettings::JavascriptEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebSettings::AutoLoadImages, loadImages);
    page->setNetworkAccessManager(new CLookupNetworkManager(page));
    return page;
}
