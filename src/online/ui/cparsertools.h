#pragma once

#include "cdatafile.h"
#include "cparserdata.h"
#include "founditem.h"
#include "cscriptsandbox.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWebElement>
#include <QWidget>

class CAppSettings;
class CParserToolsScriptHost;
class QNetworkAccessManager;
class QNetworkReply;
class QWebPage;

// The common base of the windows that run site parsers over web pages. A window loads a
// site's page, walks its elements and evaluates a package script once per element; the
// scripts read the current element and write what they find back through the operations
// below (element and text helpers, the result lists, picture downloads and one setter per
// output label). Scripts reach these operations through a host object of their own
// (CParserToolsScriptHost) and never the window itself.
class CParserTools : public QWidget
{
    Q_OBJECT
public:
    explicit CParserTools(QWidget *parent = nullptr);
    ~CParserTools() override;

    virtual QString getRecName() const { return recName; }

    // --- element helpers (they read currentElement) ---
    QString getWebTagName() const;
    QString getAttribute(const QString &name, int n = 1) const;
    QString getPlainText(int n = 1) const;
    int elementIsNull(int n) const;
    QString getPWebTagName(int n) const;
    QString getPAttribute(const QString &name, int n) const;

    // --- text helpers ---
    static int indexOf(const QString &s, const QString &sub, int n = 0);
    static QString truncate(const QString &s, int n);
    static int strSize(const QString &s);
    static QString strAt(const QString &s, int i);
    static QString simplified(const QString &s);
    static int startsWith(const QString &s, const QString &p);
    static int endsWith(const QString &s, const QString &p);
    static int splitSize(const QString &sep, const QString &text, int n = 1);
    static QString splitAt(const QString &text, const QString &sep, int i, int n = 1);
    static QString replace(const QString &s, const QString &before, const QString &after);
    static int chrIsDigit(const QString &s);
    static QString strLower(const QString &s);
    static QString strLeft(const QString &s, int n);
    static QString strRight(const QString &s, int n);
    static QString strChop(const QString &s, int n);
    static QString strNumOnly(const QString &s);
    static QString strMid(const QString &s, int pos, int len = -1);
    static bool strContains(const QString &s, const QString &sub, int n = 0);
    void strSave(int k, const QString &v);
    QString strGet(int k);

    // --- duplicate guard ---
    bool isAddVal(const QString &key, const QString &v, int n = 0) const;
    void addCheckVal(const QString &key, const QString &v);

    // --- search state and result lists ---
    QString getRecCode() const { return recCode; }
    void setUrlScr(const QString &url) { urlScr = url; }
    void appendToAhref(const QString &s) { ahref.append(s); }
    void appendToAhreftext(const QString &s) { ahreftext.append(s); }
    void appendToAhrefi(const QString &s) { ahrefi.append(s); }
    void appendToAhrefpx();

    // --- item pictures ---
    void getImg(const QString &url);
    void getImg2(const QString &url);

    // --- found values ---
    // Stores a text under an output label unchanged, replacing an earlier one.
    void setValue(const QString &label, const QString &text);
    void setRating(const QString &text);
    void setAddAuthor(const QString &name, bool check = true);
    void inputTitle(const QString &text) { setValue(QStringLiteral("Input Title"), text); }
    void inputCode(const QString &text) { setValue(QStringLiteral("Input Code"), text); }

    // Builds newItem from the found values through the collection's add mapping (made for
    // the given script text) and empties the found values.
    void applyFields(const QString &script);

    // A page a parser script asks the window to load; windows that have no such page ignore it.
    virtual void loadCollectPage(const QString &) { }

    // Loads the user's parser package: the user's folder first, else the copy in the
    // program's template folder.
    static CParserData loadParserFile(CAppSettings *settings);

    // Runs a script of a package entry over every element below the page's document element,
    // depth first, with each as the current element.
    void runScriptOnElements(const QWebElement &root, const QString &script);
    // Evaluates a script once, with the time limit of every package script.
    void runScript(const QString &script);

    // A web page that only reads: no page scripts, plug-ins, Java, script windows or
    // clipboard access, and a network manager that asks for nothing but http and https.
    static QWebPage *newReadingPage(bool loadImages);
    // Whether an address may be loaded into a reading page (http and https only).
    static bool isLoadable(const QUrl &url);

    // The limit of a result picture's download (5000 ms); tests shorten it.
    static void setResultPictureTimeout(int ms);
    static int resultPictureTimeout();

    CDataFile::slinedata *newItem = nullptr;
    FoundItem found;
    CDataFile *dataFile = nullptr;
    CScriptSandbox engine;
    QWebElement currentElement;
    QNetworkReply *pictureReply = nullptr;
    QNetworkAccessManager *pictureManager = nullptr;
    QNetworkAccessManager *pictureManager2 = nullptr;
    QStringList ahref;
    QStringList ahrefi;
    QStringList ahreftext;
    // One entry per downloaded result picture; a picture that failed leaves a null entry, so
    // that picture i stays the picture of result i.
    QList<QPixmap> ahrefpx;
    QMap<int, QString> scratch;
    int pendingPictures = 0;
    QString recName;
    QString recCode;
    QString urlScr;
    QMap<QString, QStringList> checkVals;
    CParserData parserData;

signals:
    void loadedImage();

public slots:
    void imreplyFinished(QNetworkReply *reply);
    void imreplyFinished2(QNetworkReply *reply);

protected:
    // The item lookup that picture requests belong to; every request carries it as the
    // reply's "skLookupSerial" property, so that answers of an earlier lookup can be told.
    int pictureSerial = 0;
    // Makes the host object the scripts' "PTools".
    void registerScriptHost();
    void takePicture(QNetworkReply *reply);

private:
    QWebElement ancestor(int n) const;
    bool requestPicture(QNetworkAccessManager *manager, const QString &url);

    CParserToolsScriptHost *host = nullptr;
};
