#pragma once

#include "cparserdata.h"
#include "founditem.h"
#include "parserfieldmap.h"
#include "cscriptsandbox.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class CDataFile;
class CHtmlPageReader;
class CLookupScriptHost;
class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class XmlSaxHandler;

// The lookup engine: runs a parser package's scripts against web sources. The dialogs hand it
// a package, select a source and a localisation, start a search or an item lookup and get
// the results through its signals; the item's values and pictures are then read as one
// FoundItem. Package scripts see it through a narrow host object as the global "PTools";
// they never reach this object, its slots or its children.
class Script : public QObject
{
    Q_OBJECT
public:
    // The full engine, with an HTML page reader when one is installed (see
    // setHtmlReaderFactory).
    Script(CDataFile *collection, QObject *parent);
    // The reduced engine of the field mapping window: declarations only, no collection, no
    // parent, no page reader.
    Script();
    ~Script() override;

    // The page reader lives in a library of its own (it needs the web engine and widgets);
    // the program and the tests that read pages install its factory once.
    using HtmlReaderFactory = std::function<CHtmlPageReader *(QObject *parent)>;
    static void setHtmlReaderFactory(HtmlReaderFactory factory);

    // Whether the add dialog and the book updater send a source through this engine (true)
    // or run it over pages in their own engine (false). One rule for searching, adding and
    // copying values: the sources named in the Part's way ("Amazon", "Worldcat") and every
    // source that the package gives an engine entry of its own (a name without "[#]").
    static bool servesSource(const CParserData &package, const QString &source);

    // --- package ---
    void setParser(const CParserData &package);
    static CParserData loadParserFile(const QString &folder);
    const CParserData &parser() const { return package; }

    // --- declarations ---
    QStringList parserNames() const { return parserList; }
    QStringList localisationNames() const { return localisations; }
    QStringList categoryNames() const { return categories; }
    QString fieldSelection(const QString &source);
    QList<ParserFieldMap> declaredFields();
    QString source() const { return currentSource; }

    // --- lookups ---
    void search(const QString &text,
                const QString &code,
                const QString &source,
                const QString &category,
                const QString &localisation);
    void getDetail(const QString &id);
    void getDetailByIsbn(const QString &isbn);
    FoundItem foundItem() const { return found; }
    QImage downloadPixmap(const QString &url);

    // Present for completeness; nothing in the program calls them.
    void setDataFile(CDataFile *file) { collection = file; }
    QVariant evaluateFile(const QString &path);
    static QStringList xmlElementTexts(const QString &xml, const QString &elementName);
    void abortRequest();

    // Waits of the synchronous helpers (pictures, rating pages) in milliseconds.
    static void setPictureTimeout(int ms);
    static void setPixmapTimeout(int ms);

    // --- the collectables catalogue site ---
    // Starts the import of a member's collection (or wish list).
    void importColnect(const QString &label,
                       const QString &category,
                       const QString &localisation,
                       const QString &member,
                       bool wishList);
    // Fetches the listed items one after the other, with progress reports.
    void syncColnect(const QStringList &ids);
    // The item number of a link to an item of the selected category on the site; empty for
    // any other text.
    QString parseColnectLink(const QString &link) const;
    // Hands an item's values to the engine (the package's item script calls it).
    void setFields(const QVariantMap &map, const QString &url2, const QString &url3);
    // Reads a category's field list at once (declarations only).
    QStringList requestFieldList(const QString &source, const QString &category);
    // The site's base address, ending with "/". A setting: the environment variable
    // SHELFKEEP_CATALOGUE_SITE overrides it for a run; tests set it directly.
    static QString catalogueSite();
    static void setCatalogueSite(const QString &address);
    // The wait for each item of a synchronisation and for each extra page (30000 ms).
    static void setItemTimeout(int ms);

public slots:
    void setTypeOperation(const QString &source);
    void setLang(const QString &name);
    void abort();
    void setFieldsColnect(const QString &category);

signals:
    void searchResult(const QStringList &images, const QStringList &names, const QStringList &ids);
    void blockInterface(bool busy);
    void statusMes(const QString &text);
    void progress(int percent, const QString &text);
    void fieldsClose();
    void messageSuccessful(const QString &text);
    void finishParserFieldColnect();
    void error(const QString &text);
    void checkLinks(const QStringList &links);
    // A page of the source could not be reached: the search ended without results, or the
    // item read without values, and statusMes said "Unable to connect and get data!".
    void connectionFailed();

private slots:
    void onFinishedSearchRec(QNetworkReply *reply);
    void parseAndAddF(QNetworkReply *reply);
    void imreplyFinished(QNetworkReply *reply);
    void imreplyFinished2(QNetworkReply *reply);
    void finishParserCommon(const QList<QMap<QString, QString>> &records);
    void finishParserDetail(const QMap<QString, QString> &record);
    void pageConnectionFailed();
    void onFieldsColnect(QNetworkReply *reply);
    void onSyncColnect(QNetworkReply *reply);

private:
    friend class CLookupScriptHost;

    void init();
    void indexEntries();
    bool runBlock(int entry, int script);
    bool runNamed(const QString &entryName, int script);
    bool hasInit() const { return entryIndex.contains(QStringLiteral("Init")); }
    QString tr2(const QString &text) const;
    void sendSearchRequest();
    void getDetailData(const QString &id, const QString &type);
    void getDetailPage(const QString &id);
    void applyDetail(QMap<QString, QString> record);
    void applyDetailAmazon(QMap<QString, QString> record);
    void fetchPicture(const QString &url, bool second);
    QString fetchRating(const QString &url);
    void fetchExtraPage(const QString &url);
    // When the scripts of this lookup were stopped (time or memory), ends the search or the
    // item lookup with the reason as its message; false when the lookup goes on.
    bool searchStopped();
    bool itemStopped();
    void handOverSearchResult(const QStringList &images, const QStringList &names, const QStringList &ids);

public:
    // --- script-visible state (read through the host object) ---
    CDataFile *collection = nullptr;
    CParserData package;
    QMap<QString, int> entryIndex;
    FoundItem found;
    QString currentSource;
    QStringList parserList;
    QStringList localisations;
    QMap<QString, QString> localisationCodes;
    QStringList categories;
    QMap<QString, QString> categoryCodes;
    QList<ParserFieldMap> fieldMaps;
    QString selection;
    QString requestUrl;
    QString detailUrl;
    QString itemUrl;
    QString fieldsRequestUrl;
    QString ratingPattern;
    QString ratingValuePattern;
    QString searchName;
    QString searchCode;
    QString sourceLabel;
    QString langName;
    QStringList rowsData;
    QString resImage;
    QString idType;
    QString itemId;
    QString operation = QStringLiteral("ItemSearch");
    QString responseGroup = QStringLiteral("Small%2CImages");
    QString searchIndex;
    QString login;
    QString typeCollect;
    QStringList listFields;
    QStringList extraKeys;
    QString requestDetail;
    QMap<QString, QString> detailData;
    QString country;
    QString themes;
    QString description;
    QString watermark;
    QString pageText;
    QString timestampPlain;

    QNetworkAccessManager *mainManager = nullptr;
    QNetworkAccessManager *fieldsManager = nullptr;
    QNetworkReply *pendingReply = nullptr;
    bool requestPending = false;
    // The item request in flight: an answer to an earlier one is dropped, so it can never
    // fill the item that is looked up now.
    QNetworkReply *itemReply = nullptr;
    bool stopRequested = false;
    bool importMode = false;
    int totalItems = 0;
    XmlSaxHandler *xmlReader = nullptr;
    CHtmlPageReader *htmlReader = nullptr;

private:
    CScriptSandbox engine;
    CLookupScriptHost *host = nullptr;
    QEventLoop *syncLoop = nullptr;
};
