// The cloud client over TLS against the fake service on 127.0.0.1, with certificates of a
// throw-away authority made for this run. Only the test's own TLS configuration trusts it;
// certificate checks stay on.

#include "cfakecloudserver.h"
#include "ccloudendpoints.h"
#include "qdropbox.h"
#include "qdropboxfile.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtTest>

// Runs the cloud client over HTTPS and checks that metadata and file content arrive only if the
// authority is trusted and the certificate names 127.0.0.1. initTestCase makes the authority and
// two server certificates with the openssl tool in a temporary directory. Each row then installs a
// default TLS configuration, starts a server with one of the certificates and makes a client for
// it. That configuration and the endpoint scheme hold for the whole process, so cleanupTestCase
// sets them at the end.
class TestCloudTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void certificateChecks_data();
    void certificateChecks();

private:
    bool openssl(const QStringList &arguments);
    QByteArray read(const QString &name) const;
    QTemporaryDir dir;
    QSslConfiguration original;
};

bool TestCloudTls::openssl(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("openssl"), arguments);
    // False also when the tool is missing or runs over a minute. The exit status is checked before
    // the code, which means nothing after a crash.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

QByteArray TestCloudTls::read(const QString &name) const
{
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestCloudTls::initTestCase()
{
    original = QSslConfiguration::defaultConfiguration();
    QVERIFY(dir.isValid());
    QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                     "-days", "2", "-subj", "/CN=Throw-away test authority"}));
    for (const QString &name : {QStringLiteral("good"), QStringLiteral("wrong")}) {
        QFile extensions(dir.filePath(name + QStringLiteral(".ext")));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        // Both certificates have the same subject and authority and differ only in the alternative
        // name, so a refusal of the wrong one comes from the name check.
        extensions.write(name == QLatin1String("good") ? "subjectAltName=IP:127.0.0.1\n"
                                                       : "subjectAltName=DNS:other.example\n");
        // Closing writes the buffered text out before openssl reads the file.
        extensions.close();
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out",
                         name + ".csr", "-subj", "/CN=fake service"}));
        QVERIFY(openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                         "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"}));
    }
}

void TestCloudTls::cleanupTestCase()
{
    QSslConfiguration::setDefaultConfiguration(original);
    CCloudEndpoints::setScheme(QStringLiteral("https"));
}

void TestCloudTls::certificateChecks_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("issued for the address by a trusted authority") << "good" << true << true;
    // Same certificate as in the row above, but the authority is not added to the configuration.
    QTest::newRow("authority not trusted") << "good" << false << false;
    QTest::newRow("issued for another name") << "wrong" << true << false;
}

void TestCloudTls::certificateChecks()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trusted);
    QFETCH(bool, accepted);

    // Starting from the saved configuration keeps the authority trusted in one row from counting
    // in the next.
    QSslConfiguration configuration = original;
    if (trusted)
        configuration.setCaCertificates(QSslCertificate::fromData(read(QStringLiteral("ca.pem"))));
    // Has to be in place before the client connects, because connections without a configuration
    // of their own use the default one.
    QSslConfiguration::setDefaultConfiguration(configuration);

    CFakeCloudServer fake;
    QVERIFY(fake.listenTls(read(certificate + QStringLiteral(".pem")), read(certificate + QStringLiteral(".key"))));
    fake.install();
    CCloudEndpoints::setScheme(QStringLiteral("https"));
    fake.putFile(QStringLiteral("dropbox/FolioShelfkeep/a.zfksync"), "secure content");

    QDropbox client(CCloudEndpoints::appKey(), CCloudEndpoints::appSecret(), QDropbox::Plaintext,
                    CCloudEndpoints::apiHost());
    client.setWaitLimit(5000);
    const auto pair = fake.issueAccessToken();
    client.setToken(pair.first);
    client.setTokenSecret(pair.second);
    QCOMPARE(client.apiBaseUrl(), QStringLiteral("https://") + fake.host());

    const QDropboxFileInfo root = client.metadataBlocking(QStringLiteral("dropbox"));
    QCOMPARE(root.isValid(), accepted);
    QCOMPARE(client.lastError() == QDropbox::ErrorNone, accepted);
    // A refused certificate means nothing was sent, the PLAINTEXT secrets included.
    QCOMPARE(fake.requests().isEmpty(), !accepted);

    // Opening a file is checked separately from the metadata call: it has its own wait limit and
    // must obey the same certificate rules.
    QDropboxFile file(QStringLiteral("dropbox/FolioShelfkeep/a.zfksync"), &client);
    file.setWaitLimit(5000);
    QCOMPARE(file.open(QIODevice::ReadOnly), accepted);
    if (accepted)
        QCOMPARE(file.readAll(), QByteArray("secure content"));
}

QTEST_GUILESS_MAIN(TestCloudTls)
#include "tst_cloudtls.moc"
