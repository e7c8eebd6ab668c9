// The commands that reach the maker's services and the marketplaces: the update check and the
// installer download, the add-on refresh with the preview-template menu, and the market
// look-ups. Every service is a loopback server of the test.
#include "appfixtures.h"
#include "appwindowfixtures.h"
#include "cappsettings.h"
#include "cdatagrid.h"
#include "cinfodlgwin.h"
#include "clistwidget.h"
#include "cloopbackhttpserver.h"
#include "cmakeraddresses.h"
#include "cparserdata.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cthemeresources.h"
#include "curlrecorder.h"
#include "fs.h"
#include "sklookcheck.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "sktestsigner.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using SkTest::ModalScript;
using Response = CLoopbackHttpServer::Response;

namespace {

// Builds the bytes of a minimal package with one entry. Name and version also go into the entry's
// text, for example "// Books 2.1", so two versions differ in content as well as in their header.
// Equal arguments must give equal bytes, as the tests call this once for the served body and again
// for its signature.
QByteArray package(const QString &name, const QString &version)
{
    CParserData data;
    data.name = name;
    data.version = version;
    data.entries.append({QStringLiteral("Init"), {QStringLiteral("// %1 %2").arg(name, version)}});
    return CParserData::toBytes(data);
}

// Creates missing parent folders and replaces a file that is already there. A failed open ends
// just this helper, and the calling test runs on with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Matches downloaded installers in the shared temporary folder. Files from elsewhere may lie there
// too, so a caller compares the list before and after instead of expecting it to be empty.
QStringList leftInstallers()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("shelfkeep-update-*")}, QDir::Files);
}

} // namespace

class TestMakerCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CLoopbackHttpServer> server;
    std::unique_ptr<FS> window;
    std::unique_ptr<CUrlRecorder> urls;
    // Points into the window and is not owned. It must be set again whenever the window is
    // replaced, as startupAsksTheServices() does.
    CShelfkeep *shelf = nullptr;
    // The maker's key for add-on packages; a package is served with its signature beside it.
    SkTestSigner maker;

    QString userPackage() const { return shelf->userPackageFolder() + "/parser.prb"; }
    QString templates() const { return shelf->localTemplateFolder(); }
    // Gives the add-on requests in order of arrival, without the eight characters of "/addons/":
    // "/addons/zfk/layouts/index.php" becomes "zfk/layouts/index.php". Requests to the update
    // service or the web site are left out, so an update check running at the same time does not
    // disturb the comparisons.
    QStringList addOnRequests() const
    {
        QStringList paths;
        for (const QString &path : server->requestedPaths())
            if (path.startsWith("/addons/"))
                paths << path.mid(8);
        return paths;
    }
    // Runs a refresh and waits until it has rebuilt the menu (or gone quiet).
    void refresh(bool forced)
    {
        // The signing key is a global setting that the installer tests replace and then empty, so
        // it is set anew before a refresh.
        CMakerAddresses::setUpdateSigningKey(maker.publicKeyPem());
        server->clearRequests();
        // The spy is in place before the command so that an early request is not missed. Its first
        // signal must be awaited, because pendingAddOnReply is also null before anything has
        // started and waiting for null alone could pass too soon.
        QSignalSpy settled(server.get(), &CLoopbackHttpServer::requestReceived);
        if (forced)
            shelf->onForcedUpdate();
        else
            shelf->onUpdateAddOns();
        QTRY_VERIFY(!settled.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!shelf->pendingAddOnReply, 5000);
        // A refresh is a chain of requests, and a null reply may be no more than the gap between
        // two of them. After a short pause the same condition is checked again.
        QTest::qWait(50);
        QTRY_VERIFY(!shelf->pendingAddOnReply);
    }
    // Index rows are separated by [n] and their fields by [,]. serveIndex("2.1") offers
    // parser-new.prb as version 2.1 of Books. The second row is a decoy: its version 99 is higher,
    // but it belongs to another name, and the exact request lists in the tests show that o.prb is
    // not fetched.
    void serveIndex(const QString &version, const QString &name = "Books")
    {
        server->setResponse("/addons/zfk/desk-parsers/1/index.php",
                            QStringLiteral("0[,]%1[,]%2[,]parser-new.prb[n]1[,]99[,]Other[,]o.prb")
                                    .arg(version, name)
                                    .toLatin1());
    }
    // Returns the captions in menu order with a "*" behind a checked one, so a single comparison
    // covers names, order and selection.
    QStringList menuCaptions() const
    {
        QStringList captions;
        for (QAction *action : shelf->templateActions)
            captions << action->text() + (action->isChecked() ? "*" : "");
        return captions;
    }
    // The theme number goes into the file name and nothing more; the caller must have applied the
    // style. Pending events are processed first so that the picture shows the current layout,
    // which also means that timers can fire in here. Clipped texts count as a failure.
    void shot(QWidget *widget, const QString &name, int theme)
    {
        QApplication::processEvents();
        const QString path = SkTest::outputPath("maker") + QStringLiteral("/%1-theme%2.png").arg(name).arg(theme);
        QVERIFY(widget->grab().save(path));
        const QStringList faults = SkLook::clippedTexts(widget);
        QVERIFY2(faults.isEmpty(), qPrintable(name + ": " + faults.join("; ")));
    }

private slots:
    void initTestCase()
    {
        // No window of the test is shown: closing a message must not end the application's
        // event loops (the downloads wait in loops of their own).
        QApplication::setQuitOnLastWindowClosed(false);
        // The windows wear the program's themes.
        CThemeResources::install();
        CProgressDialog::install();
    }
    void init()
    {
        // Window, server and folder are made anew for each test and each data row, so answers and
        // requests do not carry over.
        dir.reset(new QTemporaryDir);
        server.reset(new CLoopbackHttpServer);
        QVERIFY(server->listen());
        // The addresses must be set before the window is built, because it asks both services as
        // it starts.
        CMakerAddresses::setUpdateService(server->url("/upd/").toString());
        CMakerAddresses::setAddOnService(server->url("/addons/").toString());
        CMakerAddresses::setWebSite(server->url("/site/").toString());
        // An empty path means that there is no installer for this system. Tests that need one set
        // the path themselves.
        CMakerAddresses::setLinuxInstallerPath(QString());
        urls.reset(new CUrlRecorder);
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        shelf->fileWaitMs = 3000;
        shelf->addOnWaitMs = 3000;
        // The start-up check and refresh meet 404 answers and end quietly.
        QTRY_VERIFY(server->requestedPaths().contains("/addons/zfk/desk-parsers/1/index.php"));
        QTRY_VERIFY(!shelf->pendingAddOnReply);
        // The common starting point: no templates on disc and a user package Books 2.0. An index
        // that names 2.0 is therefore up to date, and one that names 2.1 offers something newer.
        QDir(templates()).removeRecursively();
        writeFile(userPackage(), package("Books", "2.0"));
        server->clearRequests();
    }
    void cleanup()
    {
        // The window goes first, since it still uses the server and may open addresses that the
        // recorder has to catch.
        window.reset();
        urls.reset();
        server.reset();
        dir.reset();
        CMakerAddresses::setLinuxInstallerPath(QString());
    }

    // Starting the window asks the update service (the check is due in a new settings file)
    // and the add-on service, both at the addresses set.
    void startupAsksTheServices()
    {
        // The old window is destroyed before the list is cleared, so that the requests found
        // afterwards belong to the new one. The shelf pointer is dangling until it is set again
        // below.
        window.reset();
        server->clearRequests();
        window.reset(new FS);
        shelf = window->mainWidget;
        // Stopping this timer keeps the start-up windows away; the two service requests are
        // expected all the same.
        shelf->startupTimer->stop();
        QTRY_VERIFY(server->requestedPaths().contains("/upd/zfkupd2.php"));
        QTRY_VERIFY(server->requestedPaths().contains("/addons/zfk/desk-parsers/1/index.php"));
        // Looks at the header of each update request. The wait above guarantees that there is at
        // least one, so the loop cannot pass by being empty.
        for (const auto &request : server->requests())
            if (request.path == "/upd/zfkupd2.php")
                QCOMPARE(request.headers.value("user-agent"), QByteArray("Check for updates"));
    }

    // On the command every answer is reported: up to date, a newer version offered, or the
    // check could not be made (an answer that cannot be read, an error, no answer). Only a
    // readable answer moves the time of the last check.
    void updateCommand_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<bool>("checked");
        // The rows count 50C0B as the installed version and 50C0C as a newer one. The semicolon is
        // needed: "50C0C" without it is treated as unreadable, although the same digits with it
        // lead to an offer. A change of the program's version has to be matched here.
        QTest::newRow("same version") << QByteArray("50C0B;") << 200 << false << "up to date" << true;
        QTest::newRow("newer") << QByteArray("50C0C;") << 200 << false << "offer" << true;
        QTest::newRow("one field") << QByteArray("50C0C") << 200 << false << "failed" << false;
        QTest::newRow("not a version") << QByteArray("xyz;1") << 200 << false << "failed" << false;
        // The body alone would be a valid offer, so this row shows that the status is looked at
        // before the content.
        QTest::newRow("server error") << QByteArray("50C0C;") << 500 << false << "failed" << false;
        QTest::newRow("no answer") << QByteArray() << 200 << true << "failed" << false;
    }
    void updateCommand()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, expect);
        QFETCH(bool, checked);
        Response response;
        response.body = body;
        response.status = status;
        response.dropConnection = drop;
        server->setResponse("/upd/zfkupd2.php", response);
        // Kept from before the command, so the comparison below shows whether the time moved and
        // not merely whether it is set.
        const QDateTime before = shelf->settings->lastUpdateCheck;
        ModalScript script;
        if (expect == "up to date")
            script.then(ModalScript::expectMessage("Update", "Your software is up to date", "Ok"));
        else if (expect == "failed")
            script.then(ModalScript::expectMessage("Update", "could not be made", "Ok"));
        else
            script.then([this](QWidget *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Tavrin Books Folio Shelfkeep Update"));
                shot(dialog, "update-offer", shelf->settings->currentTheme());
                // Closing the offer declines it, so in all rows the list of opened addresses must
                // stay empty.
                ModalScript::click("Close")(dialog);
            });
        script.start();
        shelf->onUpdate();
        SkTest::verifyFinished(script, 8000);
        QCOMPARE(shelf->settings->lastUpdateCheck != before, checked);
        // The count of suspensions must be back at 0 whatever the outcome. One left over after a
        // failed check would show here.
        QCOMPARE(shelf->autoSaveSuspensions, 0);
        QVERIFY(urls->urls.isEmpty());
    }

    // At start-up only a newer version speaks up.
    void startupCheckIsQuiet_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("same version") << QByteArray("50C0B;");
        QTest::newRow("not a version") << QByteArray("xyz;1");
    }
    void startupCheckIsQuiet()
    {
        QFETCH(QByteArray, body);
        server->setResponse("/upd/zfkupd2.php", body);
        ModalScript script;
        // The script has no steps, so a message that appears is a problem for it. The 800 ms
        // waited below is longer than its grace time, which leaves room for a late message to be
        // reported.
        script.graceMs = 300;
        script.start();
        // Marks the check as the start-up's own. With the same two answers the command would show
        // a message.
        shelf->silentUpdateCheck = true;
        shelf->checkForUpdates();
        // Without this wait the test could pass simply because no check had been made.
        QTRY_VERIFY(server->requestedPaths().contains("/upd/zfkupd2.php"));
        QTest::qWait(800);
        QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join("; ")));
    }

    // Without an installer for this system both ways lead to the download page; the offer in
    // the second theme too.
    void offerWithoutInstaller_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("update now") << "Update Now";
        QTest::newRow("manual download") << "Manual Download";
    }
    void offerWithoutInstaller()
    {
        QFETCH(QString, button);
        // Applied before the command, so the offer is built in the second theme and its picture is
        // named for it.
        shelf->OnApplyStyle(1);
        server->setResponse("/upd/zfkupd2.php", "50C0C;");
        ModalScript script;
        script.then([&](QWidget *dialog) {
            shot(dialog, "update-offer", 1);
            ModalScript::click(button)(dialog);
        });
        script.start();
        shelf->onUpdate();
        SkTest::verifyFinished(script, 8000);
        QTRY_COMPARE(urls->urls.size(), 1);
        // The address is put together from the web site set in init(), so a fixed address in the
        // program would be noticed here.
        QCOMPARE(urls->urls.first(), server->url("/site/zfkdownload.html"));
        QVERIFY(!server->requestedPaths().contains("/site/files/shelfkeep-setup.run"));
    }

    // An installer that is not signed by the maker's key, or that did not come, is never
    // opened: "Update error", and no file is left behind.
    void installerRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("signed by another key") << "stranger";
        QTest::newRow("signature of other bytes") << "other bytes";
        QTest::newRow("no signature") << "no signature";
        QTest::newRow("installer missing") << "no installer";
        QTest::newRow("installer cut off") << "cut off";
        QTest::newRow("first bytes never come") << "silent";
    }
    void installerRefused()
    {
        QFETCH(QString, fault);
        // This local signer hides the member of the same name. Its key becomes the one installers
        // are checked against, while stranger signs with a key the program does not know.
        SkTestSigner maker;
        SkTestSigner stranger;
        CMakerAddresses::setUpdateSigningKey(maker.publicKeyPem());
        CMakerAddresses::setLinuxInstallerPath("files/shelfkeep-setup.run");
        const QByteArray installer(20000, 'i');
        // Shortened so that the row whose first bytes do not come ends well within the time
        // allowed for the script.
        shelf->installerWaitMs = 500;
        server->setResponse("/upd/zfkupd2.php", "50C0C;");
        Response file;
        file.body = installer;
        file.contentType = "application/octet-stream";
        // The transfer ends after 1000 of the 20000 bytes, so the file begins correctly but is
        // incomplete.
        if (fault == "cut off")
            file.cutOffAfter = 1000;
        if (fault == "silent")
            file.stall = true;
        if (fault != "no installer")
            server->setResponse("/site/files/shelfkeep-setup.run", file);
        // Two rows serve a signature at all. In the others a request for it would find none, so
        // those rows do not show how a correctly signed but incomplete file is handled.
        if (fault == "stranger")
            server->setResponse("/site/files/shelfkeep-setup.run.sig", stranger.sign(installer));
        // The right key, but over one byte more than the served file. The signature is genuine and
        // still must not fit.
        if (fault == "other bytes")
            server->setResponse("/site/files/shelfkeep-setup.run.sig", maker.sign(installer + "x"));
        const QStringList before = leftInstallers();
        ModalScript script;
        script.then(ModalScript::click("Update Now"));
        // The error is a second window after the offer, so the script proves that it appears and
        // not merely that nothing was opened.
        script.then(ModalScript::expectMessage("Error", "Update error", "Ok"));
        script.start();
        shelf->onUpdate();
        SkTest::verifyFinished(script, 10000);
        QCOMPARE(leftInstallers(), before);
        QVERIFY(urls->urls.isEmpty());
        CMakerAddresses::setUpdateSigningKey(QByteArray());
    }

    // A download of unknown size shows a busy bar (no division by its missing size), a known
    // size a percentage. The window in two themes.
    void downloadProgressWindow_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("theme 0") << 0;
        QTest::newRow("theme 1") << 1;
    }
    void downloadProgressWindow()
    {
        QFETCH(int, theme);
        shelf->OnApplyStyle(theme);
        std::unique_ptr<CProgressDialog> progress(shelf->makeDownloadProgress());
        progress->show();
        QCOMPARE(progress->windowTitle(), QStringLiteral("Downloading..."));
        // The slot is found by its name at run time, so the spelling must match the declaration
        // exactly; a difference would not stop the build. The arguments are bytes received and
        // total size, where -1 stands for an unknown total.
        QMetaObject::invokeMethod(shelf, "setValueUpdateRpogress", Q_ARG(qint64, 40000), Q_ARG(qint64, -1));
        QCOMPARE(progress->bar()->minimum(), 0);
        // A Qt progress bar whose minimum and maximum are both 0 shows the busy animation instead
        // of a percentage.
        QCOMPARE(progress->bar()->maximum(), 0);
        QVERIFY2(!progress->bar()->format().contains("nan") && !progress->bar()->format().contains("inf"),
                 qPrintable(progress->bar()->format()));
        shot(progress.get(), "update-download-busy", theme);
        QMetaObject::invokeMethod(shelf, "setValueUpdateRpogress", Q_ARG(qint64, 400), Q_ARG(qint64, 1000));
        // The maximum is the size plus one, here 1000 + 1, so a complete download of 1000 bytes
        // still stands one short of the end of the bar.
        QCOMPARE(progress->bar()->maximum(), 1001);
        QCOMPARE(progress->bar()->value(), 400);
        shot(progress.get(), "update-download", theme);
    }

    // A known size sets the window's maximum to the size plus one.
    void downloadProgressRange()
    {
        QSignalSpy sizes(shelf, &CShelfkeep::updateSize);
        QMetaObject::invokeMethod(shelf, "setValueUpdateRpogress", Q_ARG(qint64, 10), Q_ARG(qint64, 1000));
        QMetaObject::invokeMethod(shelf, "setValueUpdateRpogress", Q_ARG(qint64, 10), Q_ARG(qint64, -1));
        QCOMPARE(sizes.size(), 2);
        QCOMPARE(sizes.at(0).at(0).toInt(), 1001);
        // The unknown size of -1 is reported as 0, the value that turns the bar busy, and not as
        // -1 + 1 by the rule for known sizes, which gives the same number.
        QCOMPARE(sizes.at(1).at(0).toInt(), 0);
    }

    // A package index naming the user's own package: nothing is fetched but the template index;
    // the command fetches the package anyway.
    void currentPackage()
    {
        serveIndex("2.0");
        server->setResponse("/addons/zfk/layouts/index.php", "");
        refresh(false);
        // Equal versions lead to no package request. The template index is asked for regardless,
        // and its empty answer names nothing to fetch.
        QCOMPARE(addOnRequests(), QStringList({"zfk/desk-parsers/1/index.php", "zfk/layouts/index.php"}));
        QVERIFY(!shelf->progressDlg->isVisible());
        // The index still says 2.0, but the served package calls itself "2.0 forced". That is how
        // the last check can tell a package just installed from the one that was there.
        server->setResponse("/addons/zfk/desk-parsers/1/parser-new.prb", package("Books", "2.0 forced"));
        server->setResponse("/addons/zfk/desk-parsers/1/parser-new.prb.sig", maker.sign(package("Books", "2.0 forced")));
        refresh(true);
        QVERIFY(addOnRequests().contains("zfk/desk-parsers/1/parser-new.prb"));
        QCOMPARE(CParserData::loadFolder(shelf->userPackageFolder()).version, QStringLiteral("2.0 forced"));
    }

    // A newer package replaces the user's only when it reads as a package and carries the
    // maker's signature: an error page, a file cut short, a failed answer, or a package that
    // is unsigned or signed by anyone else leave the working one in place.
    void packageDownload_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cutOff");
        QTest::addColumn<QString>("signedBy");
        QTest::addColumn<bool>("installed");
        const QByteArray good = package("Books", "2.1");
        // A cut-off of -1 means that the whole body is sent, and an empty signer that no signature
        // is served.
        QTest::newRow("package") << good << 200 << -1 << "maker" << true;
        QTest::newRow("unsigned") << good << 200 << -1 << "" << false;
        QTest::newRow("signed by another key") << good << 200 << -1 << "stranger" << false;
        // The page carries a valid signature by the maker, so it is refused for not being readable
        // as a package. Signature and content are separate conditions.
        QTest::newRow("html page") << QByteArray("<html><body>Service down</body></html>") << 200 << -1 << "maker" << false;
        QTest::newRow("not found") << good << 404 << -1 << "maker" << false;
        QTest::newRow("cut off") << good << 200 << 20 << "maker" << false;
        QTest::newRow("empty") << QByteArray() << 200 << -1 << "maker" << false;
    }
    void packageDownload()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, cutOff);
        QFETCH(QString, signedBy);
        QFETCH(bool, installed);
        SkTestSigner stranger;
        // The signature covers the full body also in the row that is cut off, so the refusal there
        // comes from the broken transfer.
        if (signedBy == "maker")
            server->setResponse("/addons/zfk/desk-parsers/1/parser-new.prb.sig", maker.sign(body));
        else if (signedBy == "stranger")
            server->setResponse("/addons/zfk/desk-parsers/1/parser-new.prb.sig", stranger.sign(body));
        const QByteArray old = fileBytes(userPackage());
        serveIndex("2.1");
        Response file;
        file.body = body;
        file.status = status;
        file.cutOffAfter = cutOff;
        file.contentType = "application/octet-stream";
        server->setResponse("/addons/zfk/desk-parsers/1/parser-new.prb", file);
        server->setResponse("/addons/zfk/layouts/index.php", "");
        refresh(false);
        // The signature is asked for only when the package itself arrived whole.
        QStringList expected({"zfk/desk-parsers/1/index.php", "zfk/desk-parsers/1/parser-new.prb"});
        // The first eight bytes are used to recognise a package. "not found" drops out by its
        // status, "cut off" by its 20 bytes, and the page and the empty body by their beginning.
        // That leaves the good package, the unsigned one and the one signed by another key.
        if (status == 200 && cutOff < 0 && body.startsWith(package("Books", "2.1").left(8)))
            expected << "zfk/desk-parsers/1/parser-new.prb.sig";
        // The template index follows in all rows: a refused package does not stop the rest of the
        // refresh.
        expected << "zfk/layouts/index.php";
        QCOMPARE(addOnRequests(), expected);
        QCOMPARE(fileBytes(userPackage()), installed ? body : old);
        QTRY_VERIFY(!shelf->progressDlg->isVisible());
    }

    // The package shipped with the program replaces the user's of the same name when its
    // version is newer by number.
    void shippedPackage_data()
    {
        QTest::addColumn<QString>("shipped");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("2.1 over 2.0") << "2.1" << "2.0" << true;
        // As text "10" sorts before "9", so this row and the next fail if versions are compared as
        // strings.
        QTest::newRow("10 over 9") << "10" << "9" << true;
        QTest::newRow("not 9 over 10") << "9" << "10" << false;
        QTest::newRow("same") << "2.0" << "2.0" << false;
    }
    void shippedPackage()
    {
        QFETCH(QString, shipped);
        QFETCH(QString, user);
        QFETCH(bool, replaced);
        // Points the program's own folder into the temporary one, so the shipped package is the
        // one written below and not that of an installation.
        shelf->settings->templatesFolder = dir->filePath("program/");
        writeFile(dir->filePath("program/parsers/parser.prb"), package("Books", shipped));
        writeFile(userPackage(), package("Books", user));
        // The index names the version that ought to win. With 10 shipped over 9 it says 10: once
        // the shipped package is in place nothing is newer, while a user package still at 9 would
        // be older than the index and cause a download. The last check looks for just that
        // request.
        serveIndex(replaced ? shipped : user);
        server->setResponse("/addons/zfk/layouts/index.php", "");
        refresh(false);
        QCOMPARE(CParserData::loadFolder(shelf->userPackageFolder()).version, replaced ? shipped : user);
        QVERIFY(!addOnRequests().contains("zfk/desk-parsers/1/parser-new.prb"));
    }

    // Templates already on disc are not fetched again; a new one comes with its resources and
    // appears in the menu.
    void missingTemplatesFetched()
    {
        openCollectionDirectly(shelf, writeCollectionFile(dir->filePath("books.zfk"), "Books", 2));
        // Classic is on disc without its c.css. The index lists that resource, yet it is not
        // requested, so the presence of the template's own file decides.
        writeFile(templates() + "/Classic.html", "<html>classic</html>");
        serveIndex("2.0");
        // Templates are separated by [#], a template from its resources by [,] and the resources
        // from one another by [|]. Modern therefore has two, m.css and logo.png, which are fetched
        // from and stored in a folder named Modern.
        server->setResponse("/addons/zfk/layouts/index.php",
                            "Classic.html[,]c.css[#]Modern.html[,]m.css[|]logo.png");
        server->setResponse("/addons/zfk/layouts/Modern.html", "<html>modern</html>");
        server->setResponse("/addons/zfk/layouts/Modern/m.css", "body{}");
        server->setResponse("/addons/zfk/layouts/Modern/logo.png", "PNG");
        refresh(false);
        QTRY_VERIFY(!shelf->progressDlg->isVisible());
        QCOMPARE(addOnRequests(),
                 QStringList({"zfk/desk-parsers/1/index.php", "zfk/layouts/index.php",
                              "zfk/layouts/Modern.html", "zfk/layouts/Modern/m.css",
                              "zfk/layouts/Modern/logo.png"}));
        QCOMPARE(fileBytes(templates() + "/Modern.html"), QByteArray("<html>modern</html>"));
        QCOMPARE(fileBytes(templates() + "/Modern/logo.png"), QByteArray("PNG"));
        QCOMPARE(fileBytes(templates() + "/Classic.html"), QByteArray("<html>classic</html>"));
        QCOMPARE(menuCaptions().mid(0, 1), QStringList({"Default*"}));
        QVERIFY(menuCaptions().contains("Modern") && menuCaptions().contains("Classic"));
    }

    // The forced refresh replaces the template folder only when the index and every file
    // arrived; otherwise the templates the user had stay as they were.
    void forcedRefresh_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("all arrive") << "" << true;
        QTest::newRow("index fails") << "index" << false;
        QTest::newRow("a resource fails") << "resource" << false;
        QTest::newRow("a template is cut off") << "cut" << false;
    }
    void forcedRefresh()
    {
        QFETCH(QString, fault);
        QFETCH(bool, replaced);
        // Old is not in the served index, so it disappears only if the whole folder is replaced.
        writeFile(templates() + "/Old.html", "<html>old</html>");
        writeFile(templates() + "/Old/old.css", "old");
        serveIndex("2.0");
        // Served without a signature, so this package is not installed. The templates are
        // refreshed all the same, which the first row depends on.
        server->setResponse("/addons/zfk/desk-parsers/1/parser-new.prb", package("Books", "2.0"));
        server->setResponse("/addons/zfk/layouts/index.php",
                            "Classic.html[,]c.css[#]Modern.html",
                            fault == "index" ? 500 : 200);
        Response classic;
        classic.body = "<html>classic</html>";
        if (fault == "cut")
            classic.cutOffAfter = 5;
        server->setResponse("/addons/zfk/layouts/Classic.html", classic);
        // In the failing row no answer is set for the resource, so its request ends in an error
        // while the templates themselves arrive.
        if (fault != "resource")
            server->setResponse("/addons/zfk/layouts/Classic/c.css", "p{}");
        server->setResponse("/addons/zfk/layouts/Modern.html", "<html>modern</html>");
        refresh(true);
        QTRY_VERIFY(!shelf->progressDlg->isVisible());
        QCOMPARE(QFile::exists(templates() + "/Old.html"), !replaced);
        QCOMPARE(QFile::exists(templates() + "/Old/old.css"), !replaced);
        QCOMPARE(QFile::exists(templates() + "/Classic.html"), replaced);
        QCOMPARE(QFile::exists(templates() + "/Classic/c.css"), replaced);
        // Modern is served completely in all rows. Its absence after a fault elsewhere shows that
        // files which did arrive are discarded as well.
        QCOMPARE(QFile::exists(templates() + "/Modern.html"), replaced);
        // No half-made folders are left beside it.
        QCOMPARE(QDir(shelf->userPackageFolder()).entryList({"templatePreview-*", "*.old"}, QDir::Dirs),
                 QStringList());
    }

    // Names from the indexes never leave their folders, and downloads go over https or to this
    // machine only.
    void hostileNames()
    {
        serveIndex("2.1");
        // Version 2.1 is newer than the user's 2.0, so with a plain file name the package would be
        // fetched. Its name alone is the reason for the missing request.
        server->setResponse("/addons/zfk/desk-parsers/1/index.php", "0[,]2.1[,]Books[,]../../x.prb");
        // Three cases in one index: a template name that climbs out of the folder, a plain name
        // with a resource that does so, and an ordinary one. The second is dropped as a whole, and
        // the third is still fetched.
        server->setResponse("/addons/zfk/layouts/index.php",
                            "../../.config/autostart/x.desktop[#]Evil.html[,]../../evil.css[#]Fine.html");
        // Any path gets a good answer, so a request that ought not to be made would succeed and
        // leave a file for the checks below instead of ending in an error.
        Response anything;
        anything.body = "<html>x</html>";
        server->setDefaultResponse(anything);
        refresh(false);
        QTRY_VERIFY(!shelf->progressDlg->isVisible());
        QCOMPARE(addOnRequests(),
                 QStringList({"zfk/desk-parsers/1/index.php", "zfk/layouts/index.php", "zfk/layouts/Fine.html"}));
        QVERIFY(QFile::exists(templates() + "/Fine.html"));
        QVERIFY(!QFile::exists(templates() + "/Evil.html"));
        QVERIFY(!QFile::exists(SkTest::homePath() + "/.config/autostart/x.desktop"));
        QVERIFY(!QFile::exists(shelf->userPackageFolder() + "/evil.css"));

        CMakerAddresses::setAddOnService("http://addons.example.org/");
        shelf->onUpdateAddOns();
        // Checked without waiting: plain http to another host must be turned down before a request
        // is started.
        QVERIFY(!shelf->pendingAddOnReply);
        CMakerAddresses::setAddOnService(server->url("/addons/").toString());
    }

    // Cancel during the template downloads ends the refresh: nothing half-fetched is kept, the
    // menu is rebuilt. The progress window in two themes.
    void cancelledRefresh_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("theme 0") << 0;
        QTest::newRow("theme 1") << 1;
    }
    void cancelledRefresh()
    {
        QFETCH(int, theme);
        shelf->OnApplyStyle(theme);
        serveIndex("2.0");
        server->setResponse("/addons/zfk/layouts/index.php", "Classic.html[#]Modern.html");
        // Classic arrives whole before Modern stalls, so the checks at the end show that finished
        // files are dropped on Cancel too, and not just the one under way.
        server->setResponse("/addons/zfk/layouts/Classic.html", "<html>classic</html>");
        Response stalled;
        stalled.stall = true;
        server->setResponse("/addons/zfk/layouts/Modern.html", stalled);
        // The fetch waits in its own loop: the window is looked at from a timer meanwhile.
        bool shown = false;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!server->requestedPaths().contains("/addons/zfk/layouts/Modern.html"))
                return;
            // Stopped before the picture is taken, because shot() processes events and the timer
            // could otherwise fire again inside this handler.
            poll.stop();
            shown = shelf->progressDlg->isVisible();
            shot(shelf->progressDlg, "addon-refresh", theme);
            shelf->progressDlg->button()->click();
        });
        poll.start();
        shelf->onUpdateAddOns();
        QTRY_VERIFY(!poll.isActive());
        QVERIFY(shown);
        QTRY_VERIFY(!shelf->progressDlg->isVisible());
        QTest::qWait(100);
        QVERIFY(shelf->addOnCancelled);
        QVERIFY(!QFile::exists(templates() + "/Classic.html"));
        QVERIFY(!QFile::exists(templates() + "/Modern.html"));
    }

    // The menu lists "Default" and the downloaded templates by name and checks the selected
    // layout's template; a choice changes the layout without marking the collection modified.
    // The menu in two themes.
    void templateMenu_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("theme 0") << 0;
        QTest::newRow("theme 1") << 1;
    }
    void templateMenu()
    {
        QFETCH(int, theme);
        shelf->OnApplyStyle(theme);
        openCollectionDirectly(shelf, writeCollectionFile(dir->filePath("books.zfk"), "Books", 2));
        CDataFile *data = shelf->dataFile;
        QVERIFY(!data->layouts.isEmpty());
        writeFile(templates() + "/Classic.html", "<html>classic</html>");
        writeFile(templates() + "/Modern.html", "<html>modern</html>");
        // The layout stores the file name with its suffix, while the menu shows it without:
        // "Classic.html" checks "Classic".
        data->layouts[0].templateName = "Classic.html";
        data->currentLayout = 0;
        shelf->OnUpdateTemplatesSet();
        QCOMPARE(menuCaptions(), QStringList({"Default", "Classic*", "Modern"}));
        // The layout names a template that is not on disc. Nothing is checked then, not even
        // "Default", which takes the lower-case name "default" used below.
        data->layouts[0].templateName = "Gone.html";
        shelf->OnUpdateTemplatesSet();
        QCOMPARE(menuCaptions(), QStringList({"Default", "Classic", "Modern"}));
        data->layouts[0].templateName = "default";
        shelf->OnUpdateTemplatesSet();
        QCOMPARE(menuCaptions(), QStringList({"Default*", "Classic", "Modern"}));

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Cleared just before the choice, so that the last check speaks of the choice alone and
        // not of the steps that opened the collection.
        data->modified = false;
        shelf->OnPopupTemplates();
        QTRY_VERIFY(shelf->templateMenu->isVisible());
        shot(shelf->templateMenu, "template-menu", theme);
        // Index 2 is Modern, after Default and Classic. Triggering an action from code does not
        // close the menu, so it is hidden by hand.
        shelf->templateActions.at(2)->trigger();
        shelf->templateMenu->hide();
        QCOMPARE(data->layouts.at(0).templateName, QStringLiteral("Modern.html"));
        QVERIFY(!data->modified);
    }

    // The template menu ends with the "Update Add-ons" entry below a line, also after the
    // list is rebuilt; it asks the add-on service as the ribbon's Update Scripts does.
    void updateAddOnsEntry()
    {
        openCollectionDirectly(shelf, writeCollectionFile(dir->filePath("books.zfk"), "Books", 1));
        writeFile(templates() + "/Classic.html", "<html>classic</html>");
        shelf->OnUpdateTemplatesSet();
        // The second call is deliberate: a rebuild that merely appended would repeat the separator
        // and the last entry.
        shelf->OnUpdateTemplatesSet();
        QStringList captions;
        for (QAction *action : shelf->templateMenu->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, QStringList({"Default", "Classic", "-", "Update Add-ons"}));
        serveIndex("2.0");
        server->setResponse("/addons/zfk/desk-parsers/1/parser-new.prb", package("Books", "2.0"));
        server->setResponse("/addons/zfk/layouts/index.php", "Classic.html");
        server->clearRequests();
        shelf->templateMenu->actions().last()->trigger();
        QTRY_VERIFY(addOnRequests().contains("zfk/desk-parsers/1/index.php"));
        QTRY_VERIFY_WITH_TIMEOUT(!shelf->pendingAddOnReply, 5000);
        QTRY_VERIFY(!shelf->progressDlg->isVisible());
    }

    // The look-ups open one search address per selected row, words percent-encoded.
    void lookUps_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("address");
        // The eBay search puts "book" in front and reduces the two spaces in the title to one "+".
        // The id follows as a further word.
        QTest::newRow("ebay.de") << "OnLookEBayDe" << "The  Hobbit" << "0261102214"
                                 << "https://www.ebay.de/sch/i.html?_nkw=book+The+Hobbit+0261102214&_sacat=See-All-Categories&_trksid=p";
        // The same title keeps both spaces here, as "++", so the searches do not share one way of
        // joining words.
        QTest::newRow("amazon") << "OnLookAmazon" << "The  Hobbit" << "0261102214"
                                << "https://www.amazon.com/s/ref=nb_sb_noss?url=search-alias%3Dstripbooks&field-keywords=The++Hobbit+0261102214";
        // With an empty id the words end with the title; no "+" is left hanging behind it.
        QTest::newRow("delcampe") << "OnLookDelcampe" << "The Hobbit" << ""
                                  << "https://www.delcampe.net/items?searchString=The+Hobbit";
        // An ampersand in a title must become %26. Left bare it would end the search words after
        // "Tom" and begin a new parameter.
        QTest::newRow("ampersand stays in the title") << "OnLookAmazon" << "Tom & Jerry" << "12"
                                << "https://www.amazon.com/s/ref=nb_sb_noss?url=search-alias%3Dstripbooks&field-keywords=Tom+%26+Jerry+12";
        QTest::newRow("ebay ampersand") << "OnLookEBayCom" << "Salt & Pepper" << ""
                                        << "https://www.ebay.com/sch/i.html?_nkw=book+Salt+%26+Pepper&_sacat=";
    }
    void lookUps()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(QString, id);
        QFETCH(QString, address);
        openCollectionDirectly(shelf, writeCollectionFile(dir->filePath("books.zfk"), "Books", 1, {},
                                                          [&](CDataFile &file) {
                                                              // The values are put in before the collection file
                                                              // is written, so the look-up works on a title and an
                                                              // id read back from disc.
                                                              SkCollectionBuilder builder(&file);
                                                              builder.set(file.records.at(0), "title", title);
                                                              builder.set(file.records.at(0), "id", id);
                                                          }));
        shelf->listWidget->grid->selectRow(0);
        // The command is looked up by name at run time; QVERIFY catches a name that does not
        // belong to an invokable method.
        QVERIFY(QMetaObject::invokeMethod(shelf, command.toLatin1().constData()));
        QCOMPARE(urls->urls.size(), 1);
        // Fully encoded text is needed to compare the escapes exactly. Just the beginning is
        // compared, so an address may carry further parameters behind it.
        const QString opened = urls->urls.first().toString(QUrl::FullyEncoded);
        QVERIFY2(opened.startsWith(address), qPrintable(opened));
    }

    // Twelve selected rows open the first ten from the top; no selection opens nothing.
    void lookUpsStopAtTen()
    {
        openCollectionDirectly(shelf, writeCollectionFile(dir->filePath("books.zfk"), "Books", 12));
        CDataGrid *grid = shelf->listWidget->grid;
        QCOMPARE(grid->rowCount(), 12);
        // Cleared explicitly, since opening a collection may leave a row selected and the empty
        // case would then not be tested.
        grid->clearSelection();
        shelf->OnLookAmazon();
        QVERIFY(urls->urls.isEmpty());
        grid->selectAll();
        shelf->OnLookAmazon();
        QCOMPARE(urls->urls.size(), 10);
        for (int row = 0; row < 10; ++row) {
            // Grid rows follow the display order, so the row is translated to its record first.
            // Comparing row by row proves the order of the opened addresses as well as their
            // number.
            const int record = shelf->gridRowRecord(row);
            QString title = shelf->dataFile->getValueText(shelf->dataFile->records.at(record)->values,
                                                                shelf->dataFile->findFieldByKey("title"),
                                                                false);
            QVERIFY2(urls->urls.at(row).toString().contains("field-keywords=" + title.replace(' ', '+')),
                     qPrintable(urls->urls.at(row).toString()));
        }
    }

    // Last, for it closes the window: a signed installer goes to a private file of a name
    // nobody can guess, is opened, and the main window closes so it can run.
    void signedInstallerOpens()
    {
        SkTestSigner maker;
        CMakerAddresses::setUpdateSigningKey(maker.publicKeyPem());
        CMakerAddresses::setLinuxInstallerPath("files/shelfkeep-setup.run");
        const QByteArray installer("#!/bin/sh\necho new version\n");
        server->setResponse("/upd/zfkupd2.php", "50C0C;");
        server->setResponse("/site/files/shelfkeep-setup.run", installer);
        server->setResponse("/site/files/shelfkeep-setup.run.sig", maker.sign(installer));
        // Shown on purpose: the check at the end that the window is no longer visible would hold
        // from the beginning for a window that was not shown.
        window->show();
        ModalScript script;
        script.then(ModalScript::click("Update Now"));
        script.start();
        shelf->onUpdate();
        SkTest::verifyFinished(script, 8000);
        QTRY_COMPARE(urls->urls.size(), 1);
        const QString path = urls->urls.first().toLocalFile();
        QVERIFY(urls->urls.first().isLocalFile());
        QCOMPARE(fileBytes(path), installer);
        QVERIFY(QFileInfo(path).fileName().startsWith("shelfkeep-update-"));
        // XXXXXX is the placeholder in a QTemporaryFile name template. It must have been replaced,
        // or the name could be predicted.
        QVERIFY(!QFileInfo(path).fileName().contains("XXXXXX"));
        // Keeps just the read and write bits of group and others. The result must be empty, which
        // leaves access to the owner.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                              | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QTRY_VERIFY(!window->isVisible());
        // The program leaves the file in place for the installer to run, so the test has to remove
        // it from the shared temporary folder.
        QFile::remove(path);
        CMakerAddresses::setUpdateSigningKey(QByteArray());
    }
};

SK_TEST_MAIN(TestMakerCommands)
#include "tst_makercommands.moc"
