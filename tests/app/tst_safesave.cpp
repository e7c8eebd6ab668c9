#include "csafesave.h"
#include "sktestenv.h"

#include "filesizelimit.h"

#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

class TestSafeSave : public QObject
{
    Q_OBJECT

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static bool save(const QString &path, const QByteArray &bytes)
    {
        CSafeSave out(path);
        if (!out.open())
            return false;
        out.device()->write(bytes);
        return out.commit();
    }

private slots:
    // Each save keeps exactly one previous generation beside the file and leaves no ".tmp".
    void generations()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/folder/books.zfk"));
        QVERIFY(save(path, "first"));
        QCOMPARE(readAll(path), QByteArray("first"));
        QVERIFY(!QFile::exists(path + ".000"));
        QVERIFY(save(path, "second"));
        QVERIFY(save(path, "third"));
        QCOMPARE(readAll(path), QByteArray("third"));
        QCOMPARE(readAll(path + ".000"), QByteArray("second"));
        QVERIFY(!QFile::exists(path + ".tmp"));
        // The two generations are separate files, not two names of one.
        struct stat current, previous;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &current), 0);
        QCOMPARE(::stat(QFile::encodeName(path + ".000").constData(), &previous), 0);
        QVERIFY(current.st_ino != previous.st_ino);
        QCOMPARE(int(previous.st_nlink), 1);
    }

    // A write that runs out of room reports failure and leaves the file and its previous
    // generation as they were.
    void fullDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("books.zfk"));
        writeFile(path, "old content");
        writeFile(path + ".000", "older content");
        {
            FileSizeLimit limit(64 * 1024);
            CSafeSave out(path);
            QVERIFY(out.open());
            const QByteArray block(16 * 1024, 'x');
            for (int i = 0; i < 8; ++i)
                out.device()->write(block);
            QVERIFY(!out.commit());
            // The system's reason, not Qt's "Unknown error" for a write cut short.
            QCOMPARE(out.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        }
        QCOMPARE(readAll(path), QByteArray("old content"));
        QCOMPARE(readAll(path + ".000"), QByteArray("older content"));
        QVERIFY(!QFile::exists(path + ".tmp"));
    }

    // A folder that cannot be created (a file stands in its place) fails at open.
    void folderCannotBeMade()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("blocker")), "a file, not a folder");
        CSafeSave out(dir.filePath(QStringLiteral("blocker/books.zfk")));
        QVERIFY(!out.open());
        QVERIFY(!out.commit());
    }

    // When the previous file cannot be moved aside (a folder blocks its ".000" name), the file
    // keeps its content and the complete new content stays in ".tmp".
    void previousCannotMove()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("books.zfk"));
        writeFile(path, "old content");
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("books.zfk.000/keep")));
        CSafeSave out(path);
        QVERIFY(out.open());
        out.device()->write("new content");
        QVERIFY(!out.commit());
        QCOMPARE(readAll(path), QByteArray("old content"));
        QCOMPARE(readAll(path + ".tmp"), QByteArray("new content"));
        // The file kept its content, and the collection in memory still holds the new one:
        // once given up, the working file goes.
        out.cancel();
        QVERIFY(!QFile::exists(path + ".tmp"));
    }

    // A path that is a symbolic link is saved through: the file it leads to gets the new
    // content and its previous generation, and the link stays a link.
    void throughSymbolicLink_data()
    {
        QTest::addColumn<QString>("link");   // relative to the test folder
        QTest::addColumn<QString>("points"); // what the link holds
        QTest::addColumn<bool>("existing");  // the file it leads to exists
        QTest::newRow("absolute") << "shelf/books.zfk" << "<dir>/store/real.zfk" << true;
        QTest::newRow("relative") << "shelf/books.zfk" << "../store/real.zfk" << true;
        QTest::newRow("link to a link") << "shelf/books.zfk" << "../store/middle.zfk" << true;
        QTest::newRow("leads nowhere yet") << "shelf/books.zfk" << "../store/real.zfk" << false;
    }
    void throughSymbolicLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, points);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("shelf"));
        QVERIFY(QDir(dir.path()).mkpath("store"));
        const QString real = dir.filePath("store/real.zfk");
        if (existing)
            writeFile(real, "old content");
        QVERIFY(QFile::link("real.zfk", dir.filePath("store/middle.zfk")));
        const QString linkPath = dir.filePath(link);
        points.replace("<dir>", dir.path());
        QVERIFY(QFile::link(points, linkPath));

        QVERIFY(save(linkPath, "new content"));
        char held[4096];
        const ssize_t length = ::readlink(QFile::encodeName(linkPath).constData(), held, sizeof held);
        QVERIFY(length > 0);
        QCOMPARE(QFile::decodeName(QByteArray(held, int(length))), points);
        QVERIFY(!QFileInfo(real).isSymLink());
        QCOMPARE(readAll(real), QByteArray("new content"));
        QCOMPARE(readAll(linkPath), QByteArray("new content"));
        if (existing) {
            QVERIFY(!QFileInfo(real + ".000").isSymLink());
            QCOMPARE(readAll(real + ".000"), QByteArray("old content"));
        } else {
            QVERIFY(!QFileInfo::exists(real + ".000"));
        }
        QCOMPARE(QDir(dir.filePath("shelf")).entryList(QDir::AllEntries | QDir::System
                                                       | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {"books.zfk"});
        QVERIFY(!QFileInfo::exists(real + ".tmp"));
        QCOMPARE(CSafeSave(linkPath).path(), real);
    }

    // The new file keeps the permissions of the file it replaces.
    void keepsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("read-only") << 0444;
        QTest::newRow("everyone writes") << 0666;
    }
    void keepsPermissions()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("books.zfk"));
        writeFile(path, "old content");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        QVERIFY(save(path, "new content"));
        QCOMPARE(readAll(path), QByteArray("new content"));
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), mode);
        QVERIFY(save(path, "third"));
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), mode);
    }

    // An abandoned write leaves nothing behind.
    void abandoned()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("books.zfk"));
        writeFile(path, "old content");
        {
            CSafeSave out(path);
            QVERIFY(out.open());
            out.device()->write("partial");
        }
        QCOMPARE(readAll(path), QByteArray("old content"));
        QVERIFY(!QFile::exists(path + ".tmp"));
    }
};

SK_TEST_MAIN_CORE(TestSafeSave)
#include "tst_safesave.moc"
