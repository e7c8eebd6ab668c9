#pragma once

#include "chtmlpagereader.h"
#include "cscriptsandbox.h"

#include <QList>
#include <QWebElement>

class CHtmlScriptHost;
class CLookupNetworkManager;
class QWebFrame;
class QWebPage;

// The lookup engine's HTML page reader: loads a page into a web page nobody sees and, when
// it has loaded, runs one package script that finds elements by CSS selectors and hands back
// a result list or an item record. Pages are only read: scripts of the page, plug-ins, Java,
// pictures and script-opened windows are off, and the page's network manager asks for http
// and https addresses of the page's own site only.
class ParserHtml : public CHtmlPageReader
{
    Q_OBJECT
public:
    explicit ParserHtml(QObject *parent = nullptr);
    ~ParserHtml() override;

    // Makes every full lookup engine create one of these.
    static void install();

    void setMode(int value) override { currentMode = value; }
    int mode() const override { return currentMode; }
    void load(const QString &url, const CParserData &package, int entry, int script) override;

    QWebPage *webPage() const { return page; }

public slots:
    void loadStart();
    void loadFinish(bool ok);

private:
    friend class CHtmlScriptHost;
    QWebElement elementAt(int level, int index) const;

    QWebPage *page = nullptr;
    CLookupNetworkManager *network = nullptr;
    QWebFrame *frame = nullptr;
    int currentMode = -1;
    // Set when a reply of the page being loaded failed for want of a connection.
    bool connectionError = false;
    // The address of the result page last read, while the frame still holds it: an item
    // read from that very address is read from it again instead of asking the site twice.
    // Both are kept decoded: the item address may spell a character with a percent sign that
    // the search address spelled plainly.
    QString resultPageAddress;
    QString loadingAddress;
    QList<QList<QWebElement>> levels;
    CParserData package;
    int entry = -1;
    int script = -1;
    // The running script has handed back its result.
    bool delivered = false;
    CScriptSandbox engine;
    CHtmlScriptHost *host = nullptr;
};
