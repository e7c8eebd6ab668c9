// The backup controller against the loopback stand-in of the cloud service: the token's life,
// sending a collection, listing stored copies and restoring them over the local collection.

#include "cappsettings.h"
#include "cdatafile.h"
#include "cdropboxmanager.h"
#include "cfakecloudserver.h"
#include "cloudfixture.h"
#include "cmemorycredentialstore.h"
#include "csyncstream.h"
#include "qdropbox.h"
#include "sktestenv.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace CloudFixture;

namespace {

const QString Id = QStringLiteral("7f3a11");
const QString RemoteFolder = QStringLiteral("dropbox/FolioShelfkeep/");

// Opens a page the way the user's browser would (only ever on 127.0.0.1).
void visit(const QString &link)
{
    const QUrl url(link);
    QVERIFY2(url.host() == QLatin1String("127.0.0.1"), qPrintable(url.host()));
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
}

QByteArray syncStream(const QByteArray &collection, const QList<QPair<QString, QByteArray>> &entries,
                      int announced = -1)
{
    QByteArray out = CSyncStream::encodeMagic() + CSyncStream::encodeString(QStringLiteral("books.zfk"))
                     + CSyncStream::encodeLength(collection.size()) + collection
                     + CSyncStream::encodeCount(quint32(announced < 0 ? entries.size() : announced));
    for (const auto &e : entries)
        out += CSyncStream::encodeString(e.first) + CSyncStream::encodeLength(e.second.size())
               + e.second;
    return out;
}

} // namespace

class TestCloudBackup : public QObject
{
    Q_OBJECT
    CMemoryCredentialStore store;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CFakeCloudServer> server;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> data;
    std::unique_ptr<CDropBoxManager> manager;
    QString wrapper; // dir/books.zfk
    QString path; // the collection file

    void loadCollection(const QString &file)
    {
        data.reset(new CDataFile(nullptr, settings.get()));
        QCOMPARE(SkCollectionBuilder::load(*data, bytes(file)), 0);
        const QFileInfo info(file);
        data->folder = info.absolutePath();
        data->fileName = info.fileName();
        data->baseName = info.completeBaseName();
        manager.reset(new CDropBoxManager);
        manager->setWatchdogInterval(5000);
        manager->init(data.get());
    }
    void logIn()
    {
        const auto pair = server->issueAccessToken();
        settings->storeCloudToken(pair.first, pair.second);
        manager->init(data.get());
    }
    QString uploadedPath() const
    {
        return RemoteFolder + QStringLiteral("books_Books_") + Id + CSyncStream::extension();
    }

private slots:
    void initTestCase() { CAppSettings::setCredentialStore(&store); }
    void cleanupTestCase() { CAppSettings::setCredentialStore(nullptr); }

    void init()
    {
        store.secrets.clear();
        dir.reset(new QTemporaryDir);
        server.reset(new CFakeCloudServer);
        QVERIFY(server->listen());
        server->install();
        settings.reset(new CAppSettings);
        wrapper = dir->path() + QStringLiteral("/books.zfk");
        path = writeCollection(wrapper, QStringLiteral("books"), QStringLiteral("Books"), Id, 30, 6);
        settings->recentFiles = QStringList {path};
        loadCollection(path);
        logIn();
    }
    void cleanup()
    {
        manager.reset();
        data.reset();
        settings.reset();
        server.reset();
        dir.reset();
    }

    // The token pair goes only when the service refuses it; a network failure, a server
    // error or a cancelled request keep the user logged in.
    void tokenKeptUnlessRefused_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << "refused" << false << QString();
        QTest::newRow("connection reset") << "reset" << true << "Connection ERROR";
        QTest::newRow("server error") << "503" << true << QString();
        QTest::newRow("cancelled") << "cancel" << true << QString();
    }
    void tokenKeptUnlessRefused()
    {
        QFETCH(QString, cause);
        QFETCH(bool, kept);
        QFETCH(QString, message);
        const QString token = settings->cloudToken;
        QVERIFY(!token.isEmpty());
        CFakeCloudServer::Fault fault;
        fault.pathPrefix = QStringLiteral("/1/metadata/");
        fault.times = -1;
        if (cause == "refused")
            server->revokeTokens();
        else if (cause == "reset")
            fault.reset = true;
        else if (cause == "503")
            fault.status = 503;
        else
            fault.stall = true;
        if (cause != "refused")
            server->addFault(fault);
        if (cause == "cancel")
            QTimer::singleShot(300, manager.get(), &CDropBoxManager::cancelConnect);

        QSignalSpy errors(manager.get(), &CDropBoxManager::error);
        QSignalSpy login(manager.get(), &CDropBoxManager::signalTokenExpired);
        manager->getDataList();
        if (!kept)
            QTRY_COMPARE(login.count(), 1);
        QTest::qWait(100);
        QCOMPARE(settings->cloudToken, kept ? token : QString());
        QCOMPARE(store.secrets.value(QStringLiteral("cloud-token")), kept ? token : QString());
        QStringList texts;
        for (const auto &e : errors)
            texts << e.at(0).toString();
        QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList {message});
        QCOMPARE(login.count(), kept ? 0 : 1);
    }

    // Logging out forgets the pair at once, also when the service cannot be reached.
    void logOutForgetsAtOnce()
    {
        CFakeCloudServer::Fault fault;
        fault.pathPrefix = QStringLiteral("/1/");
        fault.reset = true;
        fault.times = -1;
        server->addFault(fault);
        manager->logOut();
        QVERIFY(settings->cloudToken.isEmpty());
        QVERIFY(settings->cloudTokenSecret.isEmpty());
        QVERIFY(!store.secrets.contains(QStringLiteral("cloud-token")));
        QVERIFY(manager->client()->token().isEmpty());
    }

    // A refused token leads through the service's authorize page to a new pair.
    void loginThroughTheAuthorizePage()
    {
        server->revokeTokens();
        QSignalSpy login(manager.get(), &CDropBoxManager::signalTokenExpired);
        manager->getDataList();
        QTRY_COMPARE(login.count(), 1);
        const QString link = login.first().at(0).toString();
        QVERIFY(link.contains(QLatin1String("/1/oauth/authorize")));
        visit(link);
        QVERIFY(manager->requestAccessToken());
        QVERIFY(!settings->cloudToken.isEmpty());
        QCOMPARE(store.secrets.value(QStringLiteral("cloud-token")), settings->cloudToken);

        // Without the visit the service grants nothing, and the user hears of it.
        server->revokeTokens();
        manager->getDataList();
        QTRY_COMPARE(login.count(), 2);
        QSignalSpy errors(manager.get(), &CDropBoxManager::error);
        QVERIFY(!manager->requestAccessToken());
        QCOMPARE(errors.count(), 1);
        QVERIFY(settings->cloudToken.isEmpty());
    }

    // An upload without a valid token asks for the login and sends nothing; after the login
    // the same upload goes through.
    void uploadAfterLogin()
    {
        server->revokeTokens();
        QSignalSpy login(manager.get(), &CDropBoxManager::signalTokenExpired);
        QSignalSpy errors(manager.get(), &CDropBoxManager::error);
        QSignalSpy done(manager.get(), &CDropBoxManager::complite);
        manager->upload();
        QTRY_COMPARE(login.count(), 1);
        QCOMPARE(errors.count(), 0);
        QVERIFY(!server->hasFile(uploadedPath()));
        visit(login.first().at(0).toString());
        manager->state = false;
        QVERIFY(manager->requestAccessToken());
        manager->init(data.get());
        manager->upload();
        QCOMPARE(errors.count(), 0);
        QCOMPARE(done.count(), 1);
        QVERIFY(server->hasFile(uploadedPath()));
    }

    // Sending: the stored copy holds exactly the collection and its pictures; refusals are
    // told apart.
    void upload_data()
    {
        QTest::addColumn<quint64>("quota");
        QTest::addColumn<quint64>("normal");
        QTest::addColumn<quint64>("shared");
        QTest::addColumn<bool>("accountFails");
        QTest::addColumn<QString>("message");
        const quint64 mb = 1000000;
        QTest::newRow("room") << 100 * mb << 10 * mb << 10 * mb << false << "Synchronization successful";
        QTest::newRow("shared files fill it") << 100 * mb << 40 * mb << 59 * mb << false << "Dropbox is full";
        QTest::newRow("over quota") << 100 * mb << 90 * mb << 30 * mb << false << "Dropbox is full";
        QTest::newRow("account request fails") << 100 * mb << 0ULL << 0ULL << true << "Connection ERROR";
    }
    void upload()
    {
        QFETCH(quint64, quota);
        QFETCH(quint64, normal);
        QFETCH(quint64, shared);
        QFETCH(bool, accountFails);
        QFETCH(QString, message);
        server->quota = quota;
        server->quotaNormal = normal;
        server->quotaShared = shared;
        if (accountFails) {
            CFakeCloudServer::Fault fault;
            fault.pathPrefix = QStringLiteral("/1/account/info");
            fault.reset = true;
            fault.times = -1;
            server->addFault(fault);
        }
        QSignalSpy done(manager.get(), &CDropBoxManager::complite);
        QSignalSpy errors(manager.get(), &CDropBoxManager::error);
        QSignalSpy progress(manager.get(), &CDropBoxManager::progress);
        manager->upload();
        QStringList texts;
        for (const auto &e : done)
            texts << e.at(0).toString();
        for (const auto &e : errors)
            texts << e.at(0).toString();
        QCOMPARE(texts, QStringList {message});
        QCOMPARE(server->hasFile(uploadedPath()), done.count() == 1);
        if (done.count() == 1) {
            QCOMPARE(progress.last().at(0).toDouble(), 100.0);
            for (const auto &p : progress)
                QVERIFY(p.at(0).toDouble() >= 0.0 && p.at(0).toDouble() <= 100.0);
        }
        QVERIFY(!settings->cloudToken.isEmpty());
    }

    // Only stored copies are listed: files of the product folder with the sync extension.
    void listing()
    {
        server->makeFolder(QStringLiteral("dropbox/FolioShelfkeep"));
        server->putFile(RemoteFolder + QStringLiteral("a_A_1.zfksync"), "x");
        server->putFile(RemoteFolder + QStringLiteral("notes.txt"), "x");
        server->putFile(RemoteFolder + QStringLiteral("b_B_2.ZFKSYNC"), "x");
        server->makeFolder(RemoteFolder + QStringLiteral("folder.zfksync"));
        QSignalSpy rows(manager.get(), &CDropBoxManager::addData);
        QSignalSpy cleared(manager.get(), &CDropBoxManager::clear);
        manager->getDataList();
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.first().at(0).toString(), QStringLiteral("/FolioShelfkeep/a_A_1.zfksync"));
        QVERIFY(QDateTime::fromString(rows.first().at(1).toString(), "MM/dd/yyyy hh:mm:ss").isValid());
    }

    // The stored copy of a known collection replaces it whole, in either layout.
    void restoreOverTheMatchingCollection_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::newRow("wrapper folder") << false;
        QTest::newRow("flat beside other files") << true;
    }
    void restoreOverTheMatchingCollection()
    {
        QFETCH(bool, flat);
        QString live = path;
        if (flat) {
            live = writeCollection(dir->path() + QStringLiteral("/flat"), QStringLiteral("books"),
                                   QStringLiteral("Books"), Id, 30, 6);
            QFile::copy(live, live + QStringLiteral(".000"));
            settings->recentFiles = QStringList {live};
            loadCollection(live);
            logIn();
        }
        const QMap<QString, QByteArray> sent = tree(QFileInfo(live).absolutePath());
        manager->upload();
        QVERIFY(server->hasFile(uploadedPath()));

        // The local copy changes after the backup: a picture more, another file content.
        QFile extra(QFileInfo(live).absolutePath() + QStringLiteral("/books/img000000ff.jpg"));
        QVERIFY(extra.open(QIODevice::WriteOnly));
        extra.write("later");
        extra.close();
        QFile changed(live);
        QVERIFY(changed.open(QIODevice::Append));
        changed.write("later");
        changed.close();

        QSignalSpy opened(manager.get(), &CDropBoxManager::openDoc);
        QSignalSpy done(manager.get(), &CDropBoxManager::complite);
        QSignalSpy asked(manager.get(), &CDropBoxManager::requestPath);
        QVERIFY(manager->sync(QStringLiteral("/") + uploadedPath().mid(8)));
        QCOMPARE(asked.count(), 0);
        QCOMPARE(done.count(), 1);
        QCOMPARE(opened.count(), 1);
        const QString openedPath = opened.first().at(0).toString();
        if (!flat) {
            QCOMPARE(openedPath, path);
            QCOMPARE(tree(wrapper), sent);
        } else {
            // The restored copy gets a wrapper folder of its own; the old files are gone.
            const QString flatFolder = dir->path() + QStringLiteral("/flat");
            const QString restored = flatFolder + QStringLiteral("/books0.zfk/books0.zfk");
            QCOMPARE(openedPath, restored);
            QCOMPARE(settings->recentFiles, QStringList {restored});
            QVERIFY(!QFile::exists(live));
            QVERIFY(!QFile::exists(live + QStringLiteral(".000")));
            QVERIFY(!QFile::exists(flatFolder + QStringLiteral("/books")));
            QMap<QString, QByteArray> expected;
            for (auto it = sent.begin(); it != sent.end(); ++it) {
                if (it.key() == QLatin1String("books.zfk"))
                    expected.insert(QStringLiteral("books0.zfk"), it.value());
                else if (it.key().startsWith(QLatin1String("books/")))
                    expected.insert(QStringLiteral("books0") + it.key().mid(5), it.value());
            }
            QCOMPARE(tree(flatFolder + QStringLiteral("/books0.zfk")), expected);
        }
    }

    // A stored copy that is broken or hostile changes nothing on disk and says so.
    void brokenCopyLeavesTheLiveCollection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("escaping entry") << "escape" << "Data is corrupted!";
        QTest::newRow("absolute entry") << "absolute" << "Data is corrupted!";
        QTest::newRow("fewer attachments") << "fewer" << "Data is corrupted!";
        QTest::newRow("leftover bytes") << "leftover" << "Data is corrupted!";
        QTest::newRow("cut-off download") << "cut" << "Connection ERROR";
    }
    void brokenCopyLeavesTheLiveCollection()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QByteArray collection = bytes(path);
        const QString remote = RemoteFolder + QStringLiteral("books_Books_") + Id + CSyncStream::extension();
        const QPair<QString, QByteArray> good(QStringLiteral("img00000001.jpg"), QByteArray("new"));
        QByteArray stream;
        if (kind == "escape")
            stream = syncStream(collection, {good, {QStringLiteral("evil.txt\\..\\..\\.."), "evil"}});
        else if (kind == "absolute")
            stream = syncStream(collection, {good, {QStringLiteral("/tmp/evil.txt"), "evil"}});
        else if (kind == "fewer")
            stream = syncStream(collection, {good}, 3);
        else if (kind == "leftover")
            stream = syncStream(collection, {good}) + "more";
        else
            stream = syncStream(collection, {good, {QStringLiteral("big.bin"), QByteArray(300000, 'b')}});
        server->putFile(remote, stream);
        if (kind == "cut") {
            // The header pass gets the whole copy; the full download breaks off.
            CFakeCloudServer::Fault pass;
            pass.pathPrefix = QStringLiteral("/1/files/");
            pass.times = 1;
            pass.delayMs = 1;
            server->addFault(pass);
            CFakeCloudServer::Fault cut;
            cut.pathPrefix = QStringLiteral("/1/files/");
            cut.cutOffAfter = stream.size() / 2;
            server->addFault(cut);
        }

        const QMap<QString, QByteArray> before = tree(dir->path());
        QSignalSpy errors(manager.get(), &CDropBoxManager::error);
        QSignalSpy opened(manager.get(), &CDropBoxManager::openDoc);
        QVERIFY(!manager->sync(QStringLiteral("/") + remote.mid(8)));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toString(), message);
        QCOMPARE(tree(dir->path()), before);
        QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/evil.txt")));
    }

    // Two known collections with the copy's id: neither is replaced, the user picks a place.
    void ambiguousMatchAsksForAPlace()
    {
        manager->upload();
        const QString twin = writeCollection(dir->path() + QStringLiteral("/twin.zfk"), QStringLiteral("twin"),
                                             QStringLiteral("Twin"), Id, 3, 1);
        settings->recentFiles << twin;
        const QMap<QString, QByteArray> before = tree(dir->path());
        QSignalSpy asked(manager.get(), &CDropBoxManager::requestPath);
        QSignalSpy opened(manager.get(), &CDropBoxManager::openDoc);
        QVERIFY(manager->sync(QStringLiteral("/") + uploadedPath().mid(8)));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("Books"));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(tree(dir->path()), before);
    }

    // Cancelling the download leaves the live collection as it was, with nothing left over
    // and nothing to report.
    void cancelledRestore()
    {
        manager->upload();
        const QMap<QString, QByteArray> before = tree(dir->path());
        CFakeCloudServer::Fault pass;
        pass.pathPrefix = QStringLiteral("/1/files/");
        pass.delayMs = 1;
        server->addFault(pass);
        CFakeCloudServer::Fault stall;
        stall.pathPrefix = QStringLiteral("/1/files/");
        stall.stall = true;
        server->addFault(stall);
        QSignalSpy errors(manager.get(), &CDropBoxManager::error);
        QSignalSpy done(manager.get(), &CDropBoxManager::complite);
        QTimer::singleShot(500, manager.get(), &CDropBoxManager::cancelConnect);
        QVERIFY(!manager->sync(QStringLiteral("/") + uploadedPath().mid(8)));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(done.count(), 0);
        QCOMPARE(tree(dir->path()), before);
        QCOMPARE(QDir(wrapper).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList {QStringLiteral("books"), QStringLiteral("books.zfk")}));
    }

    // Without its collection file nothing is sent.
    void uploadWithoutCollectionFile()
    {
        QVERIFY(QFile::remove(path));
        QSignalSpy errors(manager.get(), &CDropBoxManager::error);
        manager->upload();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Open DB ERROR"));
        QVERIFY(!server->hasFile(uploadedPath()));
    }

    // A copy of an unknown collection asks for a place; the restore there is complete.
    void restoreIntoANewPlace()
    {
        manager->upload();
        settings->recentFiles.clear();
        QSignalSpy asked(manager.get(), &CDropBoxManager::requestPath);
        QVERIFY(manager->sync(QStringLiteral("/") + uploadedPath().mid(8)));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("Books"));
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("books"));

        const QString place = dir->path() + QStringLiteral("/elsewhere/");
        QVERIFY(QDir().mkpath(place));
        QSignalSpy added(manager.get(), &CDropBoxManager::addDB);
        QSignalSpy opened(manager.get(), &CDropBoxManager::openDoc);
        QVERIFY(manager->syncNewDB(place, QStringLiteral("restored")));
        const QString restored = place + QStringLiteral("restored.zfk/restored.zfk");
        QCOMPARE(added.first().at(0).toString(), restored);
        QCOMPARE(opened.first().at(0).toString(), restored);
        QMap<QString, QByteArray> expected;
        const QMap<QString, QByteArray> sent = tree(wrapper);
        for (auto it = sent.begin(); it != sent.end(); ++it)
            expected.insert(QStringLiteral("restored") + it.key().mid(5), it.value());
        QCOMPARE(tree(place + QStringLiteral("restored.zfk")), expected);

        // A place that is taken meanwhile is not replaced.
        const QMap<QString, QByteArray> taken = tree(place);
        QSignalSpy refused(manager.get(), &CDropBoxManager::error);
        QVERIFY(!manager->syncNewDB(place, QStringLiteral("restored")));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(tree(place), taken);

        // A name that would leave the chosen folder is refused before anything is written.
        QSignalSpy errors(manager.get(), &CDropBoxManager::error);
        QVERIFY(!manager->syncNewDB(place, QStringLiteral("../up")));
        QCOMPARE(errors.count(), 1);
        QVERIFY(!QFile::exists(dir->path() + QStringLiteral("/up.zfk")));
    }
};

SK_TEST_MAIN(TestCloudBackup)

#include "tst_cloudbackup.moc"
