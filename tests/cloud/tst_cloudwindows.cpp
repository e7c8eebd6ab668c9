// The cloud manager window, the login prompt and the main window's cloud commands, against
// the loopback stand-in of the cloud service. Pictures of the windows go to
// test-output/cloud/.

#include "cappsettings.h"
#include "ccloudwindows.h"
#include "cdatafile.h"
#include "cdatagrid.h"
#include "cdropboxmanager.h"
#include "cdropboxmanagerdlg.h"
#include "cdropboxmanagerdlgwin.h"
#include "cfakecloudserver.h"
#include "cloudfixture.h"
#include "cmemorycredentialstore.h"
#include "cnewfiledlg.h"
#include "cprogressdialog.h"
#include "cribbonpanel.h"
#include "cshelfkeep.h"
#include "csyncstream.h"
#include "ctab.h"
#include "fs.h"
#include "qdropbox.h"
#include "qdropboxfile.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "../ui/uitestsettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace CloudFixture;
using SkTest::ModalScript;

namespace {

// Drives the cloud manager window, the login prompt and the main window's send and restore
// commands the way a user would, with CFakeCloudServer as the service. Each test gets a new
// server, settings object and small collection from init(). A ModalScript is started before the
// action that opens a dialog and answers the dialogs in order, while finish() checks that it got
// through. Results are read from the windows, from the server's files and from the collection on
// disk. ProgressCamera photographs progress windows that are visible only for a moment.
const QString Id = QStringLiteral("5c0ffee");
const QString RemoteFolder = QStringLiteral("dropbox/FolioShelfkeep/");

// The QVERIFY leaves only this function when it fails. The test is marked as failed, but the
// caller goes on.
void shoot(QWidget *widget, const QString &name)
{
    QVERIFY(widget->grab().save(SkTest::outputPath(QStringLiteral("cloud")) + QLatin1Char('/') + name));
}

// Plays the part of the browser: fetching the authorize link grants the request token, so Done can
// succeed afterwards.
void visit(const QString &link)
{
    const QUrl url(link);
    // Refuses to fetch from any other host, so a wrong link in the prompt can't make the test go
    // out to the network.
    QVERIFY2(url.host() == QLatin1String("127.0.0.1"), qPrintable(url.host()));
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    // Waits with the event loop running, which the reply needs in order to finish.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
}

// The link the login prompt shows.
QString promptLink(QWidget *prompt)
{
    const QLabel *label = prompt->findChild<QLabel *>();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(label->text());
    // The link stands in the rich text of a label, where & is written as an entity. It must be
    // turned back before the address is used.
    return m.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Takes one picture of a progress window the moment it shows a value inside (from, to).
class ProgressCamera : public QObject
{
public:
    // Both limits are exclusive: 5 and 99 accept values from 6 to 98. If a wanted text is given,
    // the window must show it too. The camera must exist before the action that opens the window.
    ProgressCamera(const QString &name, int from, int to, const QString &wanted = QString())
        : name(name), from(from), to(to), wanted(wanted)
    {
        // The test code is held up inside the command while the window shows, so a timer looks for
        // new progress windows from within the running event loop.
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<CProgressDialog *>(w);
                // Each window is connected once only; otherwise every tick would add another
                // connection.
                if (!dialog || hooked.contains(dialog))
                    continue;
                hooked << dialog;
                // The window may be gone by the time a delayed picture is due. The guarded pointer
                // is then null.
                QPointer<CProgressDialog> p = dialog;
                connect(p->bar(), &QProgressBar::valueChanged, this, [this, p](int value) {
                    if (taken || !p->isVisible() || value <= this->from || value >= this->to)
                        return;
                    if (!this->wanted.isEmpty() && p->label()->text() != this->wanted)
                        return;
                    // The bar changes before the window's text does: take the picture once
                    // the update is through.
                    QTimer::singleShot(0, this, [this, p] {
                        // Checked again because time has passed: an earlier change may have taken
                        // the picture already, or the window may have closed or been hidden.
                        if (taken || !p || !p->isVisible())
                            return;
                        shoot(p, this->name);
                        label = p->label()->text();
                        taken = true;
                    });
                });
            }
        });
        timer.start(1);
    }
    QString name;
    int from;
    int to;
    QString wanted;
    bool taken = false;
    QString label;
    // Guarded pointers turn null when a window is deleted, so a later window at the same address
    // is not mistaken for one already connected.
    QList<QPointer<CProgressDialog>> hooked;
    QTimer timer;
};

} // namespace

class TestCloudWindows : public QObject
{
    Q_OBJECT
    CMemoryCredentialStore store;
    // New objects for each test, made in init() and dropped in cleanup(). The credential store
    // alone lives on and is emptied instead.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CFakeCloudServer> server;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> data;
    QString path;

    // Stores a token the current server has issued, so the windows start logged in. Needs both
    // server and settings in place.
    void logIn()
    {
        const auto pair = server->issueAccessToken();
        settings->storeCloudToken(pair.first, pair.second);
    }
    static void finish(ModalScript &script) { SkTest::verifyFinished(script, 20000); }
    // The remote paths in the first column, in the order shown.
    static QStringList names(const CDataGrid *table)
    {
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r)
            rows << table->item(r, 0)->text();
        return rows;
    }

private slots:
    void initTestCase()
    {
        // The program's pictures, staged by the build, where the settings object looks for
        // them: beside the program.
        const QString staged = QStringLiteral(SK_TEST_OUTPUT_DIR "/../fsdata");
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/fsdata");
        // A link left by an earlier run is used again, as creating it a second time would fail.
        if (!QFileInfo::exists(beside))
            QVERIFY(QFile::link(QDir::cleanPath(staged), beside));
        // The settings work on this object's store from here on. cleanupTestCase takes it back
        // before the test object goes away.
        CAppSettings::setCredentialStore(&store);
    }
    void cleanupTestCase() { CAppSettings::setCredentialStore(nullptr); }

    void init()
    {
        // The store is shared by all tests, so secrets from the previous one must go before new
        // settings are made.
        store.secrets.clear();
        dir.reset(new QTemporaryDir);
        server.reset(new CFakeCloudServer);
        QVERIFY(server->listen());
        server->install();
        settings = makeUiSettings();
        path = writeCollection(dir->path() + QStringLiteral("/books.zfk"),
                               QStringLiteral("books"), QStringLiteral("Books"), Id, 12, 4);
        data.reset(new CDataFile(nullptr, settings.get()));
        QCOMPARE(SkCollectionBuilder::load(*data, bytes(path)), 0);
        // load() gets bytes and not a file, so the place and names of the collection are filled in
        // by hand.
        data->folder = QFileInfo(path).absolutePath();
        data->fileName = QStringLiteral("books.zfk");
        data->baseName = QStringLiteral("books");
        logIn();
    }
    void cleanup()
    {
        // The collection was built with a pointer to the settings and has to go before them.
        data.reset();
        settings.reset();
        server.reset();
        dir.reset();
    }

    // The listing: the open collection's own copy is cyan and chosen; Delete asks first;
    // the Close button and Escape close the window.
    void managerListing_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("collection open") << true;
        QTest::newRow("no collection open") << false;
    }
    void managerListing()
    {
        QFETCH(bool, open);
        server->makeFolder(QStringLiteral("dropbox/FolioShelfkeep"));
        server->putFile(RemoteFolder + QStringLiteral("alpha_Alpha_1a2b.zfksync"), "x");
        server->putFile(RemoteFolder + QStringLiteral("books_Books_") + Id + QStringLiteral(".zfksync"), "x");
        server->putFile(RemoteFolder + QStringLiteral("stamps_My_Stamps_99.zfksync"), "x");
        if (!open) {
            // With no collection open the object is null but still carries the id. The matching
            // copy is then chosen in the table without being coloured.
            CDataFile *closed = new CDataFile(nullptr, settings.get());
            closed->idText = Id;
            data.reset(closed);
        }
        QVERIFY(data->isNull() != open);
        CDropBoxManagerDlgWin window(data.get(), settings.get(), nullptr);
        CDropBoxManagerDlg *content = window.content;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(580, 400));
        QCOMPARE(window.windowTitle(), QStringLiteral("Dropbox Manager"));
        QCOMPARE(content->table->rowCount(), 3);
        // The names sort as alpha, books, stamps, so the copy with the matching id is row 1,
        // whether or not the collection is open.
        QCOMPARE(content->table->currentRow(), 1);
        QVERIFY(content->importButton->isEnabled());
        const QColor own = content->table->item(1, 0)->background().color();
        QCOMPARE(own, open ? QColor(Qt::cyan) : QColor(Qt::white));
        QCOMPARE(content->table->item(0, 1)->background().color(), QColor(Qt::white));
        if (open)
            shoot(&window, QStringLiteral("manager-listing.png"));

        // Delete: No keeps everything, Yes removes the copy and lists again.
        ModalScript no;
        // The script has to be waiting before the key press, because that press brings up the
        // question it answers.
        no.then(ModalScript::click(QStringLiteral("No")));
        no.start();
        QTest::keyClick(&window, Qt::Key_Delete);
        finish(no);
        QCOMPARE(content->table->rowCount(), 3);
        ModalScript yes;
        yes.then(ModalScript::expectMessage(QStringLiteral("Warning"), QStringLiteral("Do You want to delete?"), QStringLiteral("Yes")));
        yes.start();
        // Backspace must work as a second delete key.
        QTest::keyClick(&window, Qt::Key_Backspace);
        finish(yes);
        // The table leaves out the leading "dropbox" of the remote path and starts at the slash.
        QCOMPARE(names(content->table),
                 (QStringList {QStringLiteral("/FolioShelfkeep/alpha_Alpha_1a2b.zfksync"),
                               QStringLiteral("/FolioShelfkeep/stamps_My_Stamps_99.zfksync")}));
        // After a deletion no row is chosen, so Import stays disabled until the click below picks
        // one.
        QVERIFY(!content->importButton->isEnabled());
        // Mouse events of a table go to its viewport, and visualItemRect gives positions in the
        // viewport's coordinates.
        QTest::mouseClick(content->table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          content->table->visualItemRect(content->table->item(0, 0)).center());
        QVERIFY(content->importButton->isEnabled());

        QTest::mouseClick(content->closeButton, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // Closing only hides the window, so the same object can be shown again to try Escape.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // The login prompt appears for a refused token; Done after the authorize page lists
    // again, closing the prompt cancels what the controller still runs.
    void loginPrompt()
    {
        server->makeFolder(QStringLiteral("dropbox/FolioShelfkeep"));
        server->putFile(RemoteFolder + QStringLiteral("books_Books_") + Id + QStringLiteral(".zfksync"), "x");
        // The settings still hold the old token, which the service now refuses. That refusal is
        // what brings up the prompt.
        server->revokeTokens();
        ModalScript script;
        script.then([](QWidget *prompt) {
            QCOMPARE(prompt->windowTitle(), QStringLiteral("Dropbox"));
            QCOMPARE(prompt->size(), QSize(640, 225));
            shoot(prompt, QStringLiteral("login-prompt.png"));
            visit(promptLink(prompt));
            ModalScript::click(QStringLiteral("Done"))(prompt);
        });
        script.start();
        // The window asks for the listing on its own when it is made, so the script must already
        // be running.
        CDropBoxManagerDlgWin window(data.get(), settings.get(), nullptr);
        // The prompt comes when the service hands out a request token.
        QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 10000);
        finish(script);
        // The new listing arrives some time after Done, hence the wait for the row.
        QTRY_COMPARE(window.content->table->rowCount(), 1);
        QVERIFY(!settings->cloudToken.isEmpty());

        // Log out, then close the prompt with its title bar: the pending work is cancelled.
        ModalScript closing;
        closing.then(ModalScript::closeWindow());
        closing.start();
        QTest::mouseClick(window.content->logoutButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(closing.finished(), 10000);
        finish(closing);
        QVERIFY(settings->cloudToken.isEmpty());
        // Closing the prompt must reach the client as an abort, and the table must not keep rows
        // of the account just left.
        QVERIFY(window.content->manager->client()->isAborted());
        QCOMPARE(window.content->table->rowCount(), 0);
    }

    // A token refused at Import brings the login prompt; Done repeats the import, which
    // restores over the known collection and closes the window.
    void loginDuringImportRepeatsIt()
    {
        {
            // Puts a copy of the collection on the service. The block ends this controller before
            // the window makes its own.
            CDropBoxManager sender;
            sender.init(data.get());
            sender.upload();
        }
        // The import recognises a collection as known through the recent files, and then restores
        // in place without asking for a folder.
        settings->recentFiles = QStringList {path};
        const QMap<QString, QByteArray> sent = tree(QFileInfo(path).absolutePath());
        QFile later(path);
        QVERIFY(later.open(QIODevice::Append));
        // Changes the local file after the snapshot. The comparison with sent at the end can only
        // hold if the import really replaced it.
        later.write("later");
        later.close();

        CDropBoxManagerDlgWin window(data.get(), settings.get(), nullptr);
        QSignalSpy opened(window.content, &CDropBoxManagerDlg::openRequested);
        QVERIFY(window.content->importButton->isEnabled());
        // Revoked only after the listing has worked, so the refusal hits the import and not the
        // listing.
        server->revokeTokens();
        ModalScript script;
        script.then([](QWidget *prompt) {
            visit(promptLink(prompt));
            ModalScript::click(QStringLiteral("Done"))(prompt);
        });
        script.then(ModalScript::expectMessage(QStringLiteral("Message"), QStringLiteral("Synchronization successful"), QStringLiteral("Ok")));
        script.start();
        window.show();
        QTest::mouseClick(window.content->importButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 20000);
        finish(script);
        // The import ran into a refusal and was repeated, yet the request to open the collection
        // may come only once.
        QCOMPARE(opened.count(), 1);
        QCOMPARE(tree(QFileInfo(path).absolutePath()), sent);
        QVERIFY(!window.isVisible());
    }

    // Only the success message closes the window; the progress window comes and goes with
    // the reported value.
    void messagesAndProgress()
    {
        CDropBoxManagerDlgWin window(data.get(), settings.get(), nullptr);
        window.show();
        CDropBoxManagerDlg *content = window.content;
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Message"), QStringLiteral("Connection ERROR"), QStringLiteral("Ok")));
        script.then(ModalScript::expectMessage(QStringLiteral("Message"), QStringLiteral("Synchronization successful"), QStringLiteral("Ok")));
        script.start();
        content->OnMessage(QStringLiteral("Connection ERROR"));
        QVERIFY(window.isVisible());
        content->OnMessage(QStringLiteral("Synchronization successful"));
        finish(script);
        QVERIFY(!window.isVisible());

        // A value below 100 opens the progress window and 100 hides it. The next value must show
        // the same window again and not make a second one.
        content->progress(40.0);
        CProgressDialog *progress = content->progressWindow;
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->size(), QSize(250, 80));
        content->progress(100.0);
        QVERIFY(!progress->isVisible());
        content->progress(30.0);
        QCOMPARE(content->progressWindow, progress);
        QVERIFY(progress->isVisible());
        QTest::mouseClick(progress->button(), Qt::LeftButton);
        // The button of the progress window has to abort the device that carries the transfer.
        QVERIFY(content->manager->device()->isAborted());
        content->progress(100.0);
    }

    // The main window offers to save first; No sends the file as it was last saved, Yes the
    // changes. Cancel in the progress window stops the upload without a word.
    void sendAsksToSaveAndCancels()
    {
        FS window;
        CShelfkeep *shelf = window.mainWidget;
        // Stopped so that the program's start-up work can't fire in the middle of the test.
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
        logIn();
        // The main window has a settings object of its own, so the token is copied over to it.
        shelf->settings->storeCloudToken(settings->cloudToken, settings->cloudTokenSecret);
        window.show();
        // OnOpenDoc() opens the file these two fields name.
        shelf->dataFile->fileName = QStringLiteral("books.zfk");
        shelf->dataFile->folder = QFileInfo(path).absolutePath();
        shelf->OnOpenDoc(true);
        QCOMPARE(shelf->dataFile->name, QStringLiteral("Books"));
        const QString remote = RemoteFolder + QStringLiteral("books_Books_") + Id + QStringLiteral(".zfksync");

        for (const QString &answer : {QStringLiteral("No"), QStringLiteral("Yes")}) {
            // Changed in memory only. The modified flag makes the window ask, and the new name
            // shows later which state was saved.
            shelf->dataFile->name = QStringLiteral("Changed ") + answer;
            shelf->dataFile->modified = true;
            const QByteArray onDisk = bytes(path);
            ModalScript script;
            script.then(ModalScript::expectMessage(QStringLiteral("Warning"), QStringLiteral("Would you like to save changes before sending?"), answer));
            script.then(ModalScript::expectMessage(QStringLiteral("Message"), QStringLiteral("Synchronization successful"), QStringLiteral("Ok")));
            script.start();
            shelf->OnSendDropBox();
            finish(script);
            // The copy is named after the collection's display name in memory.
            const QString named = RemoteFolder + QStringLiteral("books_Changed_") + answer + QLatin1Char('_') + Id
                                  + QStringLiteral(".zfksync");
            // The copy must hold the file as it is on disk after sending: the old bytes for No,
            // the newly saved ones for Yes.
            QVERIFY(server->fileContent(named).contains(bytes(path)));
            // Holds both ways: No must leave the file untouched and Yes must have rewritten it.
            QCOMPARE(bytes(path) == onDisk, answer == QLatin1String("No"));
        }

        // Cancel: the chunk never gets an answer, the user gives up waiting.
        server->clearRequests();
        // Back to a name under which nothing was sent in this test, so the check for the remote
        // file below can't meet a copy from the loop. With modified off, no question about saving
        // appears.
        shelf->dataFile->name = QStringLiteral("Books");
        shelf->dataFile->modified = false;
        CFakeCloudServer::Fault stall;
        stall.pathPrefix = QStringLiteral("/1/chunked_upload");
        stall.stall = true;
        server->addFault(stall);
        // The user gives up once the chunk is on its way (however slowly this machine gets there).
        QTimer clicker;
        // OnSendDropBox() does not return while the upload waits, so the click has to come from a
        // timer. It polls the server's request list and acts once the chunk request is there.
        connect(&clicker, &QTimer::timeout, this, [&clicker, this] {
            bool chunkOnItsWay = false;
            for (const auto &request : server->requests())
                chunkOnItsWay = chunkOnItsWay || request.path == QLatin1String("/1/chunked_upload");
            if (!chunkOnItsWay)
                return;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *p = qobject_cast<CProgressDialog *>(w);
                if (p && p->isVisible()) {
                    clicker.stop();
                    // The timer belongs to the button, so the click is dropped if the button is
                    // deleted within the 300 ms.
                    QTimer::singleShot(300, p->button(), [p] { QTest::mouseClick(p->button(), Qt::LeftButton); });
                }
            }
        });
        clicker.start(20);
        // A script without steps: any dialog that opened would be listed in seen, and the list
        // must stay empty.
        ModalScript silent;
        silent.start();
        QElapsedTimer took;
        took.start();
        shelf->OnSendDropBox();
        // Shows that the click ended the wait, as the stalled chunk gets no answer of its own.
        QVERIFY(took.elapsed() < 10000);
        finish(silent);
        QVERIFY(silent.seen.isEmpty());
        QVERIFY(!server->hasFile(remote));
        bool chunkSent = false;
        for (const auto &request : server->requests())
            chunkSent = chunkSent || request.path == QLatin1String("/1/chunked_upload");
        // Without this check, a cancel before the first chunk would pass the test as well.
        QVERIFY(chunkSent);
    }

    // Send a large collection from the main window after logging in through the authorize
    // page, then lose it locally and restore it into a new place through the cloud manager
    // and the new-collection wizard: the restored collection is the sent one, byte for byte.
    void sendAndRestoreEndToEnd()
    {
        store.secrets.clear();
        settings.reset();
        const QString wrapper = dir->path() + QStringLiteral("/big.zfk");
        // Large enough for the transfer to report values in between, which the two cameras need.
        // It gives 2000 records in 202 files.
        const QString big = writeCollection(wrapper, QStringLiteral("big"), QStringLiteral("Big Library"), Id, 2000, 200);
        const QMap<QString, QByteArray> sent = tree(wrapper);
        QCOMPARE(sent.size(), 202);

        FS window;
        CShelfkeep *shelf = window.mainWidget;
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
        // Empty tokens make the window start logged out, so sending has to ask for the login
        // first.
        shelf->settings->storeCloudToken(QString(), QString());
        window.show();
        shelf->dataFile->fileName = QStringLiteral("big.zfk");
        shelf->dataFile->folder = wrapper;
        shelf->OnOpenDoc(true);
        QCOMPARE(shelf->dataFile->records.size(), 2000);
        shelf->settings->recentFiles = QStringList {big};

        // Send: no token yet, so the login prompt comes first.
        ModalScript send;
        send.then([](QWidget *prompt) {
            QCOMPARE(prompt->windowTitle(), QStringLiteral("Login on Dropbox"));
            shoot(prompt, QStringLiteral("login-main-window.png"));
            visit(promptLink(prompt));
            ModalScript::click(QStringLiteral("Done"))(prompt);
        });
        send.then(ModalScript::expectMessage(QStringLiteral("Message"), QStringLiteral("Synchronization successful"), QStringLiteral("Ok")));
        send.start();
        ProgressCamera sendCamera(QStringLiteral("send-progress.png"), 5, 99);
        shelf->OnSendDropBox();
        // The command may return before login and upload are done, so the test waits for the whole
        // script.
        QTRY_VERIFY_WITH_TIMEOUT(send.finished(), 60000);
        finish(send);
        QVERIFY(sendCamera.taken);
        const QString remote = RemoteFolder + QStringLiteral("big_Big_Library_") + Id + QStringLiteral(".zfksync");
        QVERIFY(server->hasFile(remote));
        QVERIFY(!shelf->settings->cloudToken.isEmpty());

        // A second send reuses the controller: one message, once.
        ModalScript again;
        again.then(ModalScript::expectMessage(QStringLiteral("Message"), QStringLiteral("Synchronization successful"), QStringLiteral("Ok")));
        again.start();
        CDropBoxManager *controller = shelf->dropBoxManager;
        shelf->OnSendDropBox();
        finish(again);
        // The same pointer shows that no second controller was made. Its signals connected twice
        // would bring up the message twice.
        QCOMPARE(shelf->dropBoxManager, controller);

        // The local copy is lost.
        QVERIFY(QDir(wrapper).removeRecursively());
        // With the recent files empty the import finds no known collection and opens the wizard.
        // Otherwise it would restore to the old place.
        shelf->settings->recentFiles.clear();

        // Restore into a new place.
        const QString place = dir->path() + QStringLiteral("/new place/");
        QVERIFY(QDir().mkpath(place));
        // Four dialogs in a fixed order: the warning, the manager, the wizard opened by Import,
        // and the success message.
        ModalScript restore;
        restore.then(ModalScript::expectMessage(QStringLiteral("Warning"), QStringLiteral("Your current database will be overwritten!"), QStringLiteral("Yes")));
        restore.then([&](QWidget *manager) {
            auto *content = manager->findChild<CDropBoxManagerDlg *>();
            // The transfer commands are locked while the manager is open, and the last check of
            // the test sees them enabled again.
            QVERIFY(!shelf->ribbon->transferPanel->isEnabled());
            // mid(8) removes "dropbox/", which is 8 characters, and the slash is put back in
            // front, as the table shows it.
            QCOMPARE(names(content->table), QStringList {QStringLiteral("/") + remote.mid(8)});
            QVERIFY(content->importButton->isEnabled());
            shoot(manager, QStringLiteral("manager-before-import.png"));
            ModalScript::click(QStringLiteral("Import"))(manager);
        });
        restore.then([&](QWidget *wizard) {
            auto *content = wizard->findChild<CNewFileDlg *>();
            QCOMPARE(content->mode, 2);
            QCOMPARE(content->nameEdit->text(), QStringLiteral("Big Library"));
            // The display name comes from the copy and can't be edited. The folder is the one
            // field the test fills in.
            QVERIFY(!content->nameEdit->isEnabled());
            QCOMPARE(content->fileNameEdit->text(), QStringLiteral("big"));
            content->folderEdit->setText(place);
            shoot(wizard, QStringLiteral("wizard-new-place.png"));
            ModalScript::click(QStringLiteral("Create"))(wizard);
        });
        restore.then(ModalScript::expectMessage(QStringLiteral("Message"), QStringLiteral("Synchronization successful"), QStringLiteral("Ok")));
        restore.start();
        // Accepts values from 1 to 99 and only while the window reads Downloading, so another
        // phase of the import does not use up the one picture.
        ProgressCamera restoreCamera(QStringLiteral("restore-progress.png"), 0, 100, QStringLiteral("Downloading"));
        shelf->onSyncDropBox();
        finish(restore);
        QVERIFY(restoreCamera.taken);
        QCOMPARE(restoreCamera.label, QStringLiteral("Downloading"));

        // The wizard makes a folder big.zfk inside the chosen place, and the collection file of
        // the same name lies within it. This path is the folder.
        const QString restored = place + QStringLiteral("big.zfk");
        // Compares names and contents of all files with the snapshot taken before sending, so a
        // missing, extra or altered file fails.
        QCOMPARE(tree(restored), sent);
        QCOMPARE(shelf->dataFile->folder, restored);
        QCOMPARE(shelf->dataFile->fileName, QStringLiteral("big.zfk"));
        QCOMPARE(shelf->dataFile->records.size(), 2000);
        QVERIFY(shelf->settings->recentFiles.contains(restored + QStringLiteral("/big.zfk")));
        QVERIFY(shelf->ribbon->transferPanel->isEnabled());
    }
};

SK_TEST_MAIN(TestCloudWindows)

#include "tst_cloudwindows.moc"
