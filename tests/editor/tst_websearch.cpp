#include "ccameradevices.h"
#include "ccamwidget.h"
#include "cfakecamera.h"
#include "cloopbackhttpserver.h"
#include "cwebpanenetwork.h"
#include "cwebsearchsites.h"
#include "cwview.h"
#include "picturepagesfixture.h"
#include "skmodalscript.h"
#include "sklookcheck.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <memory>

using SkTest::ModalScript;

namespace {

QByteArray png(const QColor &colour, const QSize &size = QSize(60, 90))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QString viewText(CEntryDlg *dlg)
{
    return dlg->webView->page()->mainFrame()->toPlainText().trimmed();
}

QWebElementCollection viewPictures(CEntryDlg *dlg)
{
    return dlg->webView->page()->mainFrame()->findAllElements(QStringLiteral("img"));
}

} // namespace

// The web image search page of the item editor against a loopback site: the addresses it asks
// for, the rules that pick pictures out of a result page, the grid, time-outs and failures,
// the small browser, and pictures taken from the page into the item's list. Also the pictures
// of the two extra pages for review.
class TestWebSearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<CLoopbackHttpServer> server;
    QString base;

    void pointSitesAt(const QString &address)
    {
        for (CWebSearchSites::Site site : {CWebSearchSites::Auction, CWebSearchSites::Bookshop,
                                           CWebSearchSites::CollectablesAuction,
                                           CWebSearchSites::Catalogue})
            CWebSearchSites::setAddress(site, address);
        CWebSearchSites::setAddress(CWebSearchSites::CollectablesImages, QStringLiteral("img.test"));
        CWebSearchSites::setAddress(CWebSearchSites::CatalogueImages,
                                    QStringLiteral("127.0.0.1:%1").arg(server->port()));
        CWebSearchSites::setAddress(CWebSearchSites::HomePage, address + QStringLiteral("/home"));
    }

    // Result pages of every site: the same page for each search path.
    void serveResults(const QByteArray &page)
    {
        for (const char *path : {"/sch/i.html", "/s/ref=nb_sb_noss", "/items",
                                 "/en/stamps/list/item_name/Dune+0441013597"})
            server->setResponse(QString::fromLatin1(path), page);
    }

    QByteArray auctionPage(int pictures)
    {
        QByteArray page = "<html><body><h1>Results</h1><div>";
        for (int i = 0; i < pictures; ++i) {
            page += "<div class=\"item\"><img src=\"" + base.toLatin1() + "/thumbs/"
                    + QByteArray::number(i) + ".png\"></div>";
            server->setResponse(QStringLiteral("/thumbs/%1.png").arg(i),
                                png(QColor::fromHsv(i * 40 % 360, 200, 220)), 200, "image/png");
        }
        return page + "</div></body></html>";
    }

    void search(CEntryDlg *dlg, QPushButton *button, const QString &phrase)
    {
        dlg->phraseEdit->setText(phrase);
        server->clearRequests();
        button->click();
    }

    // Clicks at the middle of the first picture of the view, as the user does on screen.
    void clickPicture(CEntryDlg *dlg, Qt::MouseButton button, bool twice, int index = 0)
    {
        const QWebElement img = viewPictures(dlg).at(index);
        const QPointF inView = QRectF(img.geometry()).center();
        const QPoint onScreen = dlg->webViewer->mapFromScene(dlg->webView->mapToScene(inView));
        if (twice)
            QTest::mouseDClick(dlg->webViewer->viewport(), button, {}, onScreen);
        else
            QTest::mouseClick(dlg->webViewer->viewport(), button, {}, onScreen);
    }

    void waitForPictures(CEntryDlg *dlg, int count)
    {
        QTRY_COMPARE(viewPictures(dlg).count(), count);
        for (int i = 0; i < count; ++i)
            QTRY_VERIFY(viewPictures(dlg).at(i).evaluateJavaScript(
                                QStringLiteral("this.complete && this.naturalWidth > 0")).toBool());
    }

private slots:
    void init()
    {
        server.reset(new CLoopbackHttpServer);
        QVERIFY(server->listen());
        base = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
        pointSitesAt(base);
    }
    void cleanup() { server.reset(); }

    // The item's title and code become the phrase; the address field and the view start anew
    // at every item load.
    void phraseFromItem_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("both") << "Dune" << "0441013597" << "Dune 0441013597";
        QTest::newRow("no code") << "Dune" << "" << "Dune";
        QTest::newRow("no title") << "" << "0441013597" << "0441013597";
    }
    void phraseFromItem()
    {
        QFETCH(QString, title);
        QFETCH(QString, code);
        QFETCH(QString, phrase);
        PicturePagesFixture f;
        f.dlg->addressEdit->setText(QStringLiteral("somewhere.example"));
        SkCollectionBuilder b(f.file.get());
        b.set(f.item, QStringLiteral("title"), title);
        b.set(f.item, QStringLiteral("id"), code);
        f.dlg->updateLayout(f.file.get(), f.item, false, 0, false, true);
        QCOMPARE(f.dlg->phraseEdit->text(), phrase);
        QCOMPARE(f.dlg->addressEdit->text(), base + QStringLiteral("/home"));
        QCOMPARE(viewText(f.dlg), QString());
    }

    // The address each site is asked: the phrase's words percent-encoded and joined by "+",
    // the first word kept even when empty, later empty words dropped. Only the result page is
    // fetched: nothing else the page names.
    void searchAddress_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("auction") << 0 << "Dune 0441013597"
                                 << "/sch/i\\.html\\?_nkw=Dune\\+0441013597&_sacat=See-All-Categories"
                                    "&_trksid=p\\d{1,4}\\.c0\\.m\\d{1,3}\\.l\\d{1,4}";
        QTest::newRow("auction blanks") << 0 << "  red  moon"
                                        << "/sch/i\\.html\\?_nkw=\\+red\\+moon&_sacat=See-All-"
                                           "Categories&_trksid=p\\d+\\.c0\\.m\\d+\\.l\\d+";
        QTest::newRow("auction query characters")
                << 0 << "R&D #1? a=b"
                << "/sch/i\\.html\\?_nkw=R%26D\\+%231%3F\\+a%3Db&_sacat=See-All-Categories"
                   "&_trksid=p[0-9.clm]+";
        QTest::newRow("bookshop") << 1 << "C++ primer"
                                  << "/s/ref=nb_sb_noss\\?url=search-alias%3Daps"
                                     "&field-keywords=C%2B%2B\\+primer";
        QTest::newRow("bookshop letters") << 1 << QString::fromUtf8("Čapek R.U.R.")
                                          << "/s/ref=nb_sb_noss\\?url=search-alias%3Daps"
                                             "&field-keywords=%C4%8Capek\\+R\\.U\\.R\\.";
        QTest::newRow("collectables") << 2 << "penny black" << "/items\\?searchString=penny\\+black";
        QTest::newRow("catalogue") << 3 << "penny black/x"
                                   << "/en/stamps/list/item_name/penny\\+black%2Fx";
    }
    void searchAddress()
    {
        QFETCH(int, site);
        QFETCH(QString, phrase);
        QFETCH(QString, expected);
        CLoopbackHttpServer::Response page;
        page.body = "<html><head><link rel=\"stylesheet\" href=\"/style.css\">"
                    "<script src=\"/script.js\"></script></head><body>"
                    "<iframe src=\"/frame.html\"></iframe><img src=\"/thumbs/x.png\">"
                    "<object data=\"/movie.swf\"></object></body></html>";
        server->setDefaultResponse(page);
        PicturePagesFixture f;
        QPushButton *buttons[] = {f.dlg->auctionButton, f.dlg->bookshopButton,
                                  f.dlg->collectablesButton, f.dlg->catalogueButton};
        search(f.dlg, buttons[site], phrase);
        QCOMPARE(f.dlg->searchMode, site);
        QTRY_VERIFY(f.dlg->openUrlButton->isEnabled());
        QCOMPARE(server->requests().size(), 1);
        const QString target = server->requests().first().target;
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected))
                         .match(target)
                         .hasMatch(),
                 qPrintable(target));
        // Nothing of what the page names was fetched: the reader refused it.
        auto *network = qobject_cast<CWebPaneNetwork *>(f.dlg->searchPage->networkAccessManager());
        QVERIFY(network);
        QVERIFY(!network->refused.isEmpty());
    }

    // An empty phrase starts nothing.
    void emptyPhraseDoesNothing()
    {
        PicturePagesFixture f;
        search(f.dlg, f.dlg->auctionButton, QString());
        QTest::qWait(200);
        QVERIFY(server->requests().isEmpty());
        QVERIFY(f.dlg->auctionButton->isEnabled());
    }

    // Each site's rule picks its pictures out of the result page in document order, duplicates
    // kept; the grid shows exactly those.
    void resultRules_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("auction")
                << 0
                << "<html><body><img src='http://a.test/thumbs/1.jpg'><div><p>"
                   "<img src='http://a.test/Thumbs/2.jpg'><img src='http://a.test/s-thumbs/3.jpg'>"
                   "</p></div><img src='http://a.test/big/4.jpg'>"
                   "<img src='http://a.test/thumbs/1.jpg'></body></html>"
                << QStringList {"http://a.test/thumbs/1.jpg", "http://a.test/s-thumbs/3.jpg",
                                "http://a.test/thumbs/1.jpg"};
        QTest::newRow("bookshop")
                << 1
                << "<html><body><img class='s-image s-ProductImage-main' src='http://b.test/1.jpg'>"
                   "<img class='other' src='http://b.test/2.jpg'><img src='http://b.test/3.jpg'>"
                   "<span class='productimage'><img class='PRODUCTIMAGE' src='http://b.test/4.jpg'>"
                   "</span></body></html>"
                << QStringList {"http://b.test/1.jpg", "http://b.test/4.jpg"};
        QTest::newRow("collectables")
                << 2
                << "<html><body><a href='http://x.IMG.test/img_large/auction/1.jpg'>one</a>"
                   "<a href='http://img.test/img_large/auction/2.jpg'>two</a>"
                   "<a href='http://y.img.test/img_small/auction/3.jpg'>three</a></body></html>"
                << QStringList {"http://x.IMG.test/img_large/auction/1.jpg"};
        QTest::newRow("catalogue")
                << 3
                << "<html><body><img src='http://127.0.0.1:PORT/images/t/12/x/t/1.jpg'>"
                   "<img src='https://127.0.0.1:PORT/images/t/2.jpg'>"
                   "<img src='http://127.0.0.1:PORT/images/f/3.jpg'></body></html>"
                << QStringList {"http://127.0.0.1:PORT/images/f/12/x/f/1.jpg"};
        // The reader runs no scripts: a picture a script would write is not there.
        QTest::newRow("auction script")
                << 0
                << "<html><body><script>document.write(\"<img src='http://a.test/thumbs/js.jpg'>\");"
                   "</script><img src='http://a.test/thumbs/plain.jpg'></body></html>"
                << QStringList {"http://a.test/thumbs/plain.jpg"};
        QTest::newRow("nothing") << 0 << "<html><body><p>No results</p></body></html>"
                                 << QStringList();
    }
    void resultRules()
    {
        QFETCH(int, site);
        QFETCH(QString, page);
        QFETCH(QStringList, found);
        const QString port = QString::number(server->port());
        page.replace(QLatin1String("PORT"), port);
        found.replaceInStrings(QLatin1String("PORT"), port);
        serveResults(page.toUtf8());
        PicturePagesFixture f;
        QPushButton *buttons[] = {f.dlg->auctionButton, f.dlg->bookshopButton,
                                  f.dlg->collectablesButton, f.dlg->catalogueButton};
        search(f.dlg, buttons[site], QStringLiteral("Dune 0441013597"));
        QTRY_VERIFY(f.dlg->auctionButton->isEnabled());
        QCOMPARE(f.dlg->imageUrls, found);
        QCOMPARE(viewPictures(f.dlg).count(), found.size());
        for (int i = 0; i < found.size(); ++i)
            QCOMPARE(viewPictures(f.dlg).at(i).attribute(QStringLiteral("src")), found.at(i));
    }

    // A site that redirects its search is followed to the page it names.
    void redirectFollowed()
    {
        CLoopbackHttpServer::Response moved;
        moved.redirectTo = QStringLiteral("/results");
        server->setResponse(QStringLiteral("/sch/i.html"), moved);
        server->setResponse(QStringLiteral("/results"), auctionPage(2));
        PicturePagesFixture f;
        search(f.dlg, f.dlg->auctionButton, QStringLiteral("Dune"));
        QTRY_COMPARE(f.dlg->imageUrls.size(), 2);
    }

    // Four cells a row while the cell count is padded to a multiple of five.
    void gridLayout_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("none") << 0 << QList<int> {0};
        QTest::newRow("one") << 1 << QList<int> {4, 1};
        QTest::newRow("five") << 5 << QList<int> {4, 1};
        QTest::newRow("seven") << 7 << QList<int> {4, 4, 2};
        QTest::newRow("eleven") << 11 << QList<int> {4, 4, 4, 3};
    }
    void gridLayout()
    {
        QFETCH(int, pictures);
        QFETCH(QList<int>, rows);
        QStringList addresses;
        for (int i = 0; i < pictures; ++i)
            addresses << QStringLiteral("http://a.test/%1.jpg").arg(i);
        const QString html = CEntryDlg::pictureGridHtml(addresses);
        if (pictures == 0)
            QCOMPARE(html, QStringLiteral("<html><body><table><tr></tr></table></body></html>"));
        const QStringList parts = html.split(QStringLiteral("</tr><tr>"));
        QCOMPARE(parts.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(parts.at(r).count(QStringLiteral("<td ")), rows.at(r));
        QCOMPARE(html.count(QStringLiteral("<img ")), pictures);
        if (pictures == 7) {
            QVERIFY(html.contains(QStringLiteral("<td width=\"140px\" align=\"center\"><img class=\"img\" "
                                                 "width=\"220px\" src=\"http://a.test/6.jpg\" alt=\"Item "
                                                 "image\" i=\"6\" itemprop=\"image\"></img><br /></td>")));
            QVERIFY(html.endsWith(QStringLiteral("<td width=\"140px\" align=\"center\"></td>"
                                                 "</tr></table></body></html>")));
        }
    }

    // An address cannot leave its attribute in the grid page.
    void gridEscapesAddresses()
    {
        const QString html = CEntryDlg::pictureGridHtml(
                {QStringLiteral("http://a.test/x.jpg\" onerror=\"alert(1)")});
        QVERIFY(html.contains(QStringLiteral("src=\"http://a.test/x.jpg&quot; onerror=&quot;alert(1)\"")));
    }

    // The processing page shows the phrase as typed, markup and quotes included; the search
    // buttons and Open URL wait while back and snapshot stay usable.
    void processingPage()
    {
        CLoopbackHttpServer::Response silent;
        silent.stall = true;
        server->setResponse(QStringLiteral("/sch/i.html"), silent);
        PicturePagesFixture f;
        search(f.dlg, f.dlg->auctionButton, QStringLiteral("<b>\"Dune\"</b> & 'Arrakis'"));
        QCOMPARE(viewText(f.dlg),
                 QStringLiteral("Processing request: \"<b>\"Dune\"</b> & 'Arrakis'\""));
        QCOMPARE(viewPictures(f.dlg).count(), 0);
        QVERIFY(!f.dlg->auctionButton->isEnabled());
        QVERIFY(!f.dlg->bookshopButton->isEnabled());
        QVERIFY(!f.dlg->openUrlButton->isEnabled());
        QVERIFY(f.dlg->backButton->isEnabled());
        QVERIFY(f.dlg->snapshotButton->isEnabled());
    }

    // A site that never answers, answers too late or hangs up ends in the failure page with
    // the buttons usable again; a late answer changes nothing.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("stall") << "stall";
        QTest::newRow("late") << "late";
        QTest::newRow("dropped") << "dropped";
    }
    void failures()
    {
        QFETCH(QString, kind);
        CLoopbackHttpServer::Response answer;
        answer.body = auctionPage(3);
        answer.stall = kind == QLatin1String("stall");
        answer.delayMs = kind == QLatin1String("late") ? 1200 : 0;
        answer.dropConnection = kind == QLatin1String("dropped");
        server->setResponse(QStringLiteral("/sch/i.html"), answer);
        PicturePagesFixture f;
        QCOMPARE(f.dlg->searchTimeoutMs, 20000);
        if (kind != QLatin1String("dropped"))
            f.dlg->searchTimeoutMs = 300;
        search(f.dlg, f.dlg->auctionButton, QStringLiteral("Dune"));
        QTRY_COMPARE(viewText(f.dlg), QStringLiteral("Unable to complete request!"));
        QVERIFY(f.dlg->auctionButton->isEnabled());
        QVERIFY(f.dlg->openUrlButton->isEnabled());
        QVERIFY(!f.dlg->searchTimer->isActive());
        QTest::qWait(1500);
        QCOMPARE(viewText(f.dlg), QStringLiteral("Unable to complete request!"));
        QVERIFY(f.dlg->imageUrls.isEmpty());
    }

    // Escape closes the editor without writing and stops the search page; an editor destroyed
    // in the middle of a search goes quietly.
    void escapeStopsSearch()
    {
        CLoopbackHttpServer::Response silent;
        silent.stall = true;
        server->setResponse(QStringLiteral("/sch/i.html"), silent);
        PicturePagesFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        search(f.dlg, f.dlg->auctionButton, QStringLiteral("Dune"));
        QTRY_COMPARE(server->requests().size(), 1);
        QVERIFY(!f.dlg->auctionButton->isEnabled());
        QTest::keyClick(f.dlg, Qt::Key_Escape);
        QTRY_VERIFY(!f.window->isVisible());
        QCOMPARE(f.dlg->result, -1);
        QTRY_VERIFY(f.dlg->auctionButton->isEnabled());
        QVERIFY(!f.dlg->searchTimer->isActive());

        search(f.dlg, f.dlg->auctionButton, QStringLiteral("Dune"));
        QTRY_COMPARE(server->requests().size(), 1);
        f.window.reset();
        QTest::qWait(100);
    }

    // A right click or a double click on a picture stores it into the item's list under its
    // id; a left click, or a right click beside the pictures, does nothing; with the list full
    // the user is told and nothing is stored.
    void picturesFromPage()
    {
        server->setResponse(QStringLiteral("/sch/i.html"), auctionPage(3));
        PicturePagesFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.showPage(2);
        search(f.dlg, f.dlg->auctionButton, QStringLiteral("Dune"));
        waitForPictures(f.dlg, 3);
        CImageManager *list = f.dlg->imageTarget;
        QCOMPARE(list->parentWidget(), f.dlg->pageWidgets.at(1));

        clickPicture(f.dlg, Qt::LeftButton, false);
        QCOMPARE(list->images.size(), 0);
        clickPicture(f.dlg, Qt::RightButton, false, 1);
        QCOMPARE(list->images.size(), 1);
        QCOMPARE(f.storedFiles(), 1);
        const CImageItem first = list->images.first();
        QCOMPARE(first.caption, QString::number(first.id));
        const QImage *stored = f.storage->getImage(first.id);
        QVERIFY(stored);
        QCOMPARE(stored->size(), QSize(60, 90));
        const QColor expected = QColor::fromHsv(40, 200, 220);
        const QColor got = stored->pixelColor(30, 45);
        QVERIFY2(qAbs(got.red() - expected.red()) < 8 && qAbs(got.green() - expected.green()) < 8
                         && qAbs(got.blue() - expected.blue()) < 8,
                 qPrintable(got.name()));

        clickPicture(f.dlg, Qt::LeftButton, true, 2);
        QCOMPARE(list->images.size(), 2);

        // Beside the pictures: the empty end of the view.
        const QPoint empty = f.dlg->webViewer->mapFromScene(
                f.dlg->webView->mapToScene(QPointF(1000, f.dlg->webView->size().height() - 10)));
        QTest::mouseClick(f.dlg->webViewer->viewport(), Qt::RightButton, {}, empty);
        QCOMPARE(list->images.size(), 2);

        list->maxCount = 2;
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Error"),
                                               QStringLiteral("You have added max number of images!"),
                                               QStringLiteral("Ok")));
        script.start();
        clickPicture(f.dlg, Qt::RightButton, false);
        SkTest::verifyFinished(script);
        QCOMPARE(list->images.size(), 2);
        QCOMPARE(f.storedFiles(), 2);
    }

    // The snapshot button stores the visible page at the view's size; with the list full it
    // does nothing, without a message.
    void snapshotOfPage()
    {
        server->setResponse(QStringLiteral("/sch/i.html"), auctionPage(2));
        PicturePagesFixture f;
        search(f.dlg, f.dlg->auctionButton, QStringLiteral("Dune"));
        waitForPictures(f.dlg, 2);
        f.dlg->snapshotButton->click();
        CImageManager *list = f.dlg->imageTarget;
        QCOMPARE(list->images.size(), 1);
        const QImage *shot = f.storage->getImage(list->images.first().id);
        QVERIFY(shot);
        QCOMPARE(shot->size(), f.dlg->webView->page()->viewportSize());

        list->maxCount = 1;
        f.dlg->snapshotButton->click();
        QCOMPARE(list->images.size(), 1);
        QCOMPARE(f.storedFiles(), 1);
    }

    // Open URL puts "http://" before an address without one (the test is case-sensitive),
    // opens the home page for an empty field, and Back returns to the page before. Pages
    // other than http and https are not opened.
    void openUrl()
    {
        server->setResponse(QStringLiteral("/home"), "<html><body>Home page</body></html>");
        server->setResponse(QStringLiteral("/first"),
                            "<html><body>First page<img src='data:image/png;base64,"
                                    + png(Qt::red).toBase64() + "'></body></html>");
        server->setResponse(QStringLiteral("/second"),
                            "<html><body>Second page<img src='file:///etc/hostname'>"
                            "<iframe src='ftp://127.0.0.1/x'></iframe></body></html>");
        PicturePagesFixture f;
        QLineEdit *address = f.dlg->addressEdit;
        address->clear();
        f.dlg->openUrlButton->click();
        QTRY_COMPARE(viewText(f.dlg), QStringLiteral("Home page"));
        address->setText(QStringLiteral("127.0.0.1:%1/first").arg(server->port()));
        f.dlg->openUrlButton->click();
        QTRY_COMPARE(viewText(f.dlg), QStringLiteral("First page"));
        QCOMPARE(f.dlg->webView->url().scheme(), QStringLiteral("http"));
        // A picture written into the page itself shows.
        QTRY_VERIFY(viewPictures(f.dlg).at(0).evaluateJavaScript(
                            QStringLiteral("this.complete && this.naturalWidth == 60")).toBool());
        f.dlg->backButton->click();
        QTRY_COMPARE(viewText(f.dlg), QStringLiteral("Home page"));
        address->setText(base + QStringLiteral("/second"));
        f.dlg->openUrlButton->click();
        QTRY_VERIFY(viewText(f.dlg).startsWith(QStringLiteral("Second page")));
        auto *network = qobject_cast<CWebPaneNetwork *>(f.dlg->webView->page()->networkAccessManager());
        QVERIFY(network);
        // The frame's address is refused here; the web engine itself keeps a remote page away
        // from local files.
        QTRY_COMPARE(network->refused, QList<QUrl> {QUrl(QStringLiteral("ftp://127.0.0.1/x"))});
        // No search button waits for a page opened here.
        QVERIFY(f.dlg->auctionButton->isEnabled());

        QTemporaryFile local;
        QVERIFY(local.open());
        local.write("<html><body>Local secret</body></html>");
        local.flush();
        address->setText(QUrl::fromLocalFile(local.fileName()).toString());
        QVERIFY(address->text().startsWith(QStringLiteral("file:///")));
        f.dlg->openUrlButton->click();
        QTRY_COMPARE(network->refused.size(), 2);
        QCOMPARE(network->refused.last().scheme(), QStringLiteral("file"));
        QTest::qWait(200);
        QVERIFY(!viewText(f.dlg).contains(QStringLiteral("Local secret")));
        QCOMPARE(server->requests().size(), 3);
    }

    // The designated list moves into a strip at the bottom of the two extra pages, with the
    // hint right above it, and back to its place on the first page.
    void pictureStripMoves()
    {
        PicturePagesFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        CImageManager *list = f.dlg->imageTarget;
        const QRect home = f.dlg->imageTargetHome;
        QCOMPARE(list->geometry(), home);
        const double s = f.dlg->scale;
        for (int fromEnd : {2, 1}) {
            f.showPage(fromEnd);
            QCOMPARE(list->parentWidget(), f.dlg->pageWidgets.at(f.dlg->pageWidgets.size() - fromEnd));
            const QRect strip(8, int(f.dlg->pageStack->height() - 128 * s - 2),
                              f.dlg->pageStack->width() - 22, int(128 * s));
            QCOMPARE(list->geometry(), strip);
            QCOMPARE(f.dlg->webHint->pos(), QPoint(12, strip.y() - f.dlg->webHint->height() + 2));
        }
        f.window->resize(f.window->width() + 100, f.window->height() + 60);
        QTRY_COMPARE(list->y(), int(f.dlg->pageStack->height() - 128 * s - 2));
        // The browser fills the page above the strip and shows the page 1066 wide, scaled to
        // the viewer's width.
        const int SW = f.dlg->pageStack->width();
        const int SH = f.dlg->pageStack->height();
        const int VW = SW - 22;
        const int VH = int(SH - (128 * s + 112));
        QCOMPARE(f.dlg->webViewer->size(), QSize(VW, VH));
        QCOMPARE(f.dlg->webFrame->size(), QSize(SW - 23, int(SH - (128 * s + 112) - 1)));
        QCOMPARE(f.dlg->webView->size(), QSizeF(1066, 1066 * VH / VW));
        QCOMPARE(f.dlg->webViewer->transform().m11(), VW * 0.6 / 640);
        QCOMPARE(f.dlg->webViewer->transform().m22(), VW * 0.6 / 640);
        f.showPage(3);
        QCOMPARE(list->parentWidget(), f.dlg->pageWidgets.at(0));
        QCOMPARE(list->geometry(), home);
    }

    // A picture the store cannot write is reported with the corrupted-file message (no name)
    // and not appended; the camera's picture is freed all the same.
    void storeFailure()
    {
        PicturePagesFixture f;
        QTemporaryFile blocker;
        QVERIFY(blocker.open());
        f.storage->storageSettings.imageFolder = blocker.fileName() + QStringLiteral("/images/");
        ModalScript script;
        for (int i = 0; i < 2; ++i)
            script.then(ModalScript::expectMessage(QGuiApplication::applicationDisplayName(),
                                                   QStringLiteral("The file  corrupted or is too large!"),
                                                   QStringLiteral("Ok")));
        script.start();
        auto *picture = new QImage(40, 30, QImage::Format_RGB32);
        picture->fill(Qt::red);
        f.dlg->OnImageCaptured(picture);
        f.dlg->OnWebCaptured();
        SkTest::verifyFinished(script);
        QVERIFY(f.dlg->imageTarget->images.isEmpty());
    }

    // Without an Image List at the designated place, pictures from the page and the camera
    // have nowhere to go: they are dropped without a word, and nothing is stored.
    void noDesignatedList()
    {
        PicturePagesFixture f(0, false);
        QVERIFY(!f.dlg->imageTarget);
        QImage *picture = new QImage(40, 30, QImage::Format_RGB32);
        picture->fill(Qt::red);
        f.dlg->OnImageCaptured(picture);
        f.dlg->OnWebCaptured();
        QCOMPARE(f.storedFiles(), 0);
    }

    // Pictures of the two pages for review: the search grid with the loopback site's pictures,
    // and the webcam page with a fake camera's frame, in two colour themes.
    void pagePictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("theme 0") << 0;
        QTest::newRow("theme 3") << 3;
    }
    void pagePictures()
    {
        QFETCH(int, theme);
        server->setResponse(QStringLiteral("/sch/i.html"), auctionPage(7));
        CFakeCameraDevices devices;
        QImage frame(640, 480, QImage::Format_RGB32);
        for (int x = 0; x < 640; ++x)
            for (int y = 0; y < 480; ++y)
                frame.setPixel(x, y, QColor::fromHsv(x * 360 / 640, 180, 120 + y / 4).rgb());
        devices.setCamera(0, std::make_shared<CFakeCamera>(QList<QImage> {frame}));

        PicturePagesFixture f(theme);
        QVERIFY(f.settings->theme && theme < f.settings->theme->themeNames.size());
        const QString name = f.settings->theme->themeNames.at(theme).toLower().remove(' ');
        const QString folder = SkTest::outputPath(QStringLiteral("editor"));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The size of the window on a common screen: the page's fixed row of buttons fits.
        f.window->resize(900, 600);
        f.showPage(2);
        search(f.dlg, f.dlg->auctionButton, QStringLiteral("Dune"));
        waitForPictures(f.dlg, 7);
        clickPicture(f.dlg, Qt::RightButton, false, 0);
        clickPicture(f.dlg, Qt::RightButton, false, 2);
        QCOMPARE(f.dlg->imageTarget->images.size(), 2);
        QTest::qWait(100);
        QImage shot = f.window->grab().toImage();
        QVERIFY(shot.save(folder + QStringLiteral("/websearch-") + name + QStringLiteral(".png")));
        QStringList faults = SkLook::faults(f.window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // The grid shows the pictures: the view is not a blank square.
        const QRect view(f.dlg->webViewer->mapTo(f.window.get(), QPoint(0, 0)),
                         f.dlg->webViewer->size());
        QVERIFY(SkLook::contrastingPixels(shot, view, 255, 40) > view.width() * view.height() / 20);

        f.showPage(1);
        f.dlg->camera->onButton->click();
        QTRY_VERIFY(!f.dlg->camera->lastFrame.empty());
        QTest::qWait(150);
        f.dlg->camera->captureButton->click();
        QCOMPARE(f.dlg->imageTarget->images.size(), 3);
        shot = f.window->grab().toImage();
        QVERIFY(shot.save(folder + QStringLiteral("/webcam-") + name + QStringLiteral(".png")));
        faults = SkLook::faults(f.window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        const QRect preview(f.dlg->camera->previewLabel->mapTo(f.window.get(), QPoint(0, 0)),
                            QSize(320, 240));
        QVERIFY(SkLook::contrastingPixels(shot, preview, 255, 40) > 320 * 240 / 2);
        f.window->close();
        QVERIFY(!f.dlg->camera->capture);
    }
};

SK_TEST_MAIN(TestWebSearch)
#include "tst_websearch.moc"
