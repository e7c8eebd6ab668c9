// The online template gallery: what a template link fetches, what is taken from it, and what
// is refused. The gallery is a loopback server of the test.
#include "cappsettings.h"
#include "cdatafile.h"
#include "cloadtemplatedlg.h"
#include "cloadtemplatedlgwin.h"
#include "cloopbackhttpserver.h"
#include "cmakeraddresses.h"
#include "cprogressdialog.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QPushButton>
#include <QWebFrame>
#include <QWebView>

using SkTest::ModalScript;
using Response = CLoopbackHttpServer::Response;

namespace {

// A complete saved collection. It serves as the good template body and as the base for the altered
// one in templateRefused_data().
QByteArray collectionBytes()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(QStringLiteral("Stamps"));
    return SkCollectionBuilder::save(file);
}

// The seed picks the hue in steps of 40 degrees: 1 gives 40, 4 gives 160, and 9 wraps round to the
// same hue as 0. Equal seeds give equal bytes, which templateTaken() relies on when it compares a
// received picture with picture(4).
QByteArray picture(int seed)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 40 % 360, 180, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

// init() gives each test a fresh server, settings and collection, and a test that needs the window
// calls open() itself. What the gallery hands over is then read from templateData, templateImages
// and newDocs.
class TestTemplateGallery : public QObject
{
    Q_OBJECT
    std::unique_ptr<CLoopbackHttpServer> server;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> data;
    std::unique_ptr<CLoadTemplateDlgWin> window;
    // Belongs to window, so it is usable only from open() until cleanup().
    CLoadTemplateDlg *gallery = nullptr;
    // open() gives the gallery the addresses of this and templateImages, so the results land
    // directly in the test's members.
    QByteArray templateData;
    TemplateImageFiles templateImages;
    int newDocs = 0;
    QByteArray stamps;

    QString gal(const QString &rest = QString()) const
    {
        return server->url("/zfktemplates/").toString() + rest;
    }
    // The targets in order of arrival since the last clearRequests(), each with its query string.
    QStringList galleryRequests() const
    {
        QStringList paths;
        for (const auto &request : server->requests())
            paths << request.target;
        return paths;
    }
    void open()
    {
        window.reset(new CLoadTemplateDlgWin(data.get(), nullptr));
        gallery = window->content;
        gallery->templateData = &templateData;
        gallery->templateImages = &templateImages;
        // The window is rebuilt for each test and the connection ends with the old gallery, so one
        // request is not counted twice.
        connect(gallery, &CLoadTemplateDlg::newDocRequested, this, [this] { ++newDocs; });
        window->show();
        gallery->imageWaitMs = 1500;
        // The gallery page and its thumbnails are in before a test looks at what is fetched.
        QTRY_VERIFY(gallery->view->page()->mainFrame()->toHtml().contains("Coins"));
        // One page and two thumbnails make three. A picture added to the page in init() has to
        // raise this number. Clearing the list afterwards leaves only the requests a test causes
        // itself.
        QTRY_COMPARE(server->requests().size(), 3);
        server->clearRequests();
    }

private slots:
    void init()
    {
        server.reset(new CLoopbackHttpServer);
        QVERIFY(server->listen());
        // This address is shared by the whole process, so it is set again for each new server,
        // after listen() and before a window is opened.
        CMakerAddresses::setTemplateGallery(gal());
        // Each template link names its pictures after the question mark. The relative addresses
        // resolve below /zfktemplates/, where the responses that follow are registered.
        server->setResponse("/zfktemplates/",
                            "<html><body style='font-family:sans-serif'><h2>Templates</h2>"
                            "<p><a href='stamps.zfk?img/img0000000a.jpg'>"
                            "<img src='img/img0000000a.jpg' width=80> Stamps</a></p>"
                            "<p><a href='coins.zfk?img/img0000000b.jpg'>"
                            "<img src='img/img0000000b.jpg' width=80> Coins</a></p>"
                            "<p><a href='more.html'>More templates</a></p></body></html>");
        server->setResponse("/zfktemplates/img/img0000000a.jpg", picture(1), 200, "image/jpeg");
        server->setResponse("/zfktemplates/img/img0000000b.jpg", picture(2), 200, "image/jpeg");
        stamps = collectionBytes();
        server->setResponse("/zfktemplates/stamps.zfk", stamps, 200, "application/octet-stream");
        settings = makeUiSettings();
        data.reset(new CDataFile(nullptr, settings.get()));
        data->settings = settings.get();
        // The refusal tests expect these to be empty, so nothing may remain from an earlier test.
        templateData.clear();
        templateImages.clear();
        newDocs = 0;
    }
    void cleanup()
    {
        // Users go before what they use: the window holds a pointer to the collection, and the
        // collection one to the settings.
        window.reset();
        data.reset();
        settings.reset();
        server.reset();
    }

    // Picture entries name plain "img" + eight hexadecimal digits + ".jpg" files only.
    void imageNames_data()
    {
        // An empty expected name means that the entry is refused.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::newRow("in a folder") << "books/img00000001.jpg" << "img00000001.jpg";
        QTest::newRow("bare") << "img0000abcd.jpg" << "img0000abcd.jpg";
        QTest::newRow("climbing") << "x/img/../../../.bashrc" << "";
        QTest::newRow("text after img") << "books/img/../../evil.jpg" << "";
        QTest::newRow("other name") << "books/cover.jpg" << "";
        QTest::newRow("too short") << "books/img0001.jpg" << "";
        // Refused although the file name itself is well formed: the leading slash is enough.
        QTest::newRow("absolute") << "/img00000001.jpg" << "";
        QTest::newRow("other host") << "https://evil.example/img00000001.jpg" << "";
        // %31 is the encoded digit 1, so decoding first would give a valid name. The entry is
        // judged as written.
        QTest::newRow("encoded") << "books/img0000000%31.jpg" << "";
        QTest::newRow("empty") << "" << "";
    }
    void imageNames()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QCOMPARE(CLoadTemplateDlg::imageFileName(entry), name);
    }

    // A template link fetches its pictures (empty and unusable entries passed over), then the
    // template, and hands both on for a new collection.
    void templateTaken()
    {
        open();
        server->setResponse("/zfktemplates/books/img00000001.jpg", picture(3), 200, "image/jpeg");
        server->setResponse("/zfktemplates/books/img0000000F.jpg", picture(4), 200, "image/jpeg");
        server->setResponse("/zfktemplates/stamps.ZFK", stamps, 200, "application/octet-stream");
        server->clearRequests();
        // The four comma-separated entries are a usable one, an empty one, a climbing one and
        // another usable one, so two pictures are expected.
        gallery->loadPage(QUrl(gal("stamps.ZFK?books/img00000001.jpg,,x/img/../../.bashrc,books/img0000000F.jpg")));
        QTRY_COMPARE(newDocs, 1);
        // Pictures come first, in the order of the link, and the template last with its query
        // unchanged. Picture paths are relative to the template's folder.
        QCOMPARE(galleryRequests(),
                 QStringList({"/zfktemplates/books/img00000001.jpg", "/zfktemplates/books/img0000000F.jpg",
                              "/zfktemplates/stamps.ZFK?books/img00000001.jpg,,x/img/../../.bashrc,books/img0000000F.jpg"}));
        QCOMPARE(templateImages.size(), 2);
        // The folder "books/" is dropped from the stored name.
        QCOMPARE(templateImages.at(0).fileName, QStringLiteral("img00000001.jpg"));
        QCOMPARE(templateImages.at(1).data, picture(4));
        QCOMPARE(templateData, stamps);
        QTRY_VERIFY(!window->isVisible());
    }

    // Only a whole answer 200 that starts as a collection this program reads is a template.
    void templateRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QByteArray newer = collectionBytes();
        // Finds the first place with these four bytes and raises the last by one. The length stays
        // the same, so the rest of the file is untouched. The check stops the row from being built
        // on bytes that are not there.
        const int at = newer.indexOf(QByteArray::fromHex("00000217"));
        QVERIFY(at >= 0);
        newer.replace(at, 4, QByteArray::fromHex("00000218"));
        // The body is a good collection, so only the status can cause the refusal.
        QTest::newRow("not found") << collectionBytes() << 404;
        QTest::newRow("error page") << QByteArray("<html><body>Oops</body></html>") << 200;
        QTest::newRow("newer format") << newer << 200;
        QTest::newRow("empty") << QByteArray() << 200;
    }
    void templateRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        open();
        server->setResponse("/zfktemplates/stamps.zfk", body, status, "application/octet-stream");
        ModalScript script;
        script.then(ModalScript::expectMessage("Error", "Template load ERROR!", "Ok"));
        // The message box holds up the call below, so the script that answers it must already be
        // running.
        script.start();
        gallery->downloadTeplate(QUrl(gal("stamps.zfk?img/img0000000a.jpg")));
        SkTest::verifyFinished(script, 8000);
        QCOMPARE(newDocs, 0);
        QVERIFY(templateData.isEmpty());
        // The picture in the link is one the server does deliver, yet it must not be handed over
        // without its template.
        QVERIFY(templateImages.isEmpty());
    }

    // Links away from the gallery's host are neither followed nor fetched.
    void otherHostsRefused()
    {
        open();
        QTRY_VERIFY(gallery->view->page()->mainFrame()->toHtml().contains("Templates"));
        server->clearRequests();
        // A server that really listens would record a stray request, so its empty list shows that
        // nothing was sent.
        CLoopbackHttpServer other;
        QVERIFY(other.listen());
        other.setResponse("/stamps.zfk", collectionBytes());
        const QString away = QStringLiteral("http://localhost:%1/").arg(other.port());
        ModalScript script;
        script.then(ModalScript::expectMessage("Error", "Template load ERROR!", "Ok"));
        script.start();
        gallery->loadPage(QUrl(away + "stamps.zfk?img00000001.jpg"));
        SkTest::verifyFinished(script, 5000);
        gallery->loadPage(QUrl(away + "page.html"));
        // A request that must not happen gives no signal to wait for, so the test allows it some
        // time to appear.
        QTest::qWait(300);
        QVERIFY(other.requests().isEmpty());
        QCOMPARE(newDocs, 0);
        // A plain link of the gallery opens inside the view.
        server->setResponse("/zfktemplates/more.html", "<html><body>More</body></html>");
        gallery->loadPage(QUrl(gal("more.html")));
        QTRY_VERIFY(gallery->view->page()->mainFrame()->toHtml().contains("More"));
    }

    // Cancel in the progress window stops the picture loop and closes the gallery.
    void cancelStopsPictures()
    {
        open();
        Response stalled;
        stalled.stall = true;
        server->setResponse("/zfktemplates/img/img00000001.jpg", stalled);
        server->clearRequests();
        QSignalSpy closed(window.get(), &QDialog::finished);
        // Set up before the download because downloadTeplate() returns only after the cancel. At
        // 300 ms the click falls well within the 1500 ms of imageWaitMs, while the first picture
        // is still stalled.
        QTimer::singleShot(300, gallery->progress, [this] { gallery->progress->button()->click(); });
        gallery->downloadTeplate(QUrl(gal("stamps.zfk?img/img00000001.jpg,img/img0000000a.jpg")));
        QCOMPARE(galleryRequests(), QStringList({"/zfktemplates/img/img00000001.jpg"}));
        // Looks again after a pause, to catch the second picture or the template being requested
        // late.
        QTest::qWait(300);
        QCOMPARE(galleryRequests(), QStringList({"/zfktemplates/img/img00000001.jpg"}));
        QCOMPARE(newDocs, 0);
        QTRY_COMPARE(closed.size(), 1);
    }

    // The gallery with its fixture templates, in two themes.
    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("theme 0") << 0;
        QTest::newRow("theme 1") << 1;
    }
    void pictures()
    {
        QFETCH(int, theme);
        // Set before open(), so the window is built under the theme being photographed.
        settings->theme->setTheme(theme);
        open();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(gallery->view->page()->mainFrame()->toHtml().contains("Coins"));
        QTest::qWait(300);
        const QString path = SkTest::outputPath("maker") + QStringLiteral("/gallery-theme%1.png").arg(theme);
        QVERIFY(window->grab().save(path));
        QCOMPARE(window->windowTitle(), QStringLiteral("Load Template"));
        gallery->progress->setValue(50);
        gallery->progress->show();
        QApplication::processEvents();
        QVERIFY(gallery->progress->grab().save(
                SkTest::outputPath("maker") + QStringLiteral("/gallery-progress-theme%1.png").arg(theme)));
        const QStringList faults = SkLook::clippedTexts(gallery->progress);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        gallery->progress->hide();
    }
};

SK_TEST_MAIN(TestTemplateGallery)
#include "tst_templategallery.moc"
