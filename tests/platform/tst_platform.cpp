#include "ckeychainstore.h"
#include "cvolumespace.h"
#include "sktestenv.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void freeSpaceOfFolderNotYetMade();
    void keychainWithoutSecretServiceAnswersQuickly();
};

void TestPlatform::freeSpaceOfFolderNotYetMade()
{
    QTemporaryDir dir;
    CVolumeSpace space;
    const qint64 existing = space.freeBytes(dir.path());
    QVERIFY(existing > 0);
    // A backup target that does not exist yet is measured on the volume that will hold it.
    const qint64 planned = space.freeBytes(dir.path() + "/a/b/c");
    QVERIFY(planned > 0);
}

void TestPlatform::keychainWithoutSecretServiceAnswersQuickly()
{
    // No session bus: the store must say so at once, and stop asking after the first failure.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sk-no-bus");
    CKeychainStore store(QStringLiteral("sk-test"), 3000);
    QElapsedTimer clock;
    clock.start();
    QString secret = QStringLiteral("untouched");
    QCOMPARE(store.write(QStringLiteral("token"), QStringLiteral("s3cret")),
             CCredentialStore::Unavailable);
    QCOMPARE(store.read(QStringLiteral("token"), &secret), CCredentialStore::Unavailable);
    QCOMPARE(secret, QStringLiteral("untouched"));
    QCOMPARE(store.remove(QStringLiteral("token")), CCredentialStore::Unavailable);
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
}

SK_TEST_MAIN_CORE(TestPlatform)
#include "tst_platform.moc"
