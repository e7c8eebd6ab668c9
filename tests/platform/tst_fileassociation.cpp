#include "sktestenv.h"

#include <QDomDocument>
#include <QMimeDatabase>
#include <QProcess>
#include <QSvgRenderer>

// The desktop files as CMake installs them: collection files are recognised by name and by
// content, and the .desktop file, MIME type, metadata and icon name each other consistently.
class TestFileAssociation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recognised_data();
    void recognised();
    void filesAgree();
    void iconRenders();

private:
    QString installed(const QString &relative) const
    {
        return QStringLiteral(SK_DESKTOP_PREFIX "/share/") + relative;
    }
    QDomDocument readXml(const QString &relative);

    const QString appId = QStringLiteral("org.shelfkeep.Shelfkeep");
    const QString mimeName = QStringLiteral("application/x-zfk-collection");
    QTemporaryDir files;
};

QDomDocument TestFileAssociation::readXml(const QString &relative)
{
    QDomDocument document;
    QFile file(installed(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(file.fileName()));
        return document;
    }
    QString error;
    int line = 0;
    if (!document.setContent(&file, true, &error, &line))
        qWarning("%s:%d: %s", qPrintable(file.fileName()), line, qPrintable(error));
    return document;
}

void TestFileAssociation::initTestCase()
{
    // Register the installed MIME package in this test's private data folder, as the
    // desktop does after installation, before the MIME database is first used.
    const QString mime = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/mime");
    QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
    const QString package = QStringLiteral("mime/packages/%1.xml").arg(appId);
    QVERIFY(QFile::copy(installed(package), mime + QLatin1Char('/') + package.mid(5)));
    QProcess update;
    // With the folder on its search path the tool is silent unless the package is faulty.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"), QFileInfo(mime).absolutePath());
    update.setProcessEnvironment(env);
    update.start(QStringLiteral("update-mime-database"), {mime});
    QVERIFY(update.waitForFinished(60000));
    QCOMPARE(update.exitCode(), 0);
    const QByteArray complaints = update.readAllStandardError();
    QVERIFY2(complaints.isEmpty(), complaints.constData());
}

void TestFileAssociation::recognised_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("collection");

    QByteArray header("\x00\x00\x00\x1a", 4);
    header += QByteArray("BooksFolioShelfkeepFile->", 25) + '\0';
    header += QByteArray("\x00\x00\x02\x17", 4); // the file version, then the collection
    header += QByteArray(64, '\x01');
    QByteArray otherMagic = header;
    otherMagic[4 + 24] = '<';
    QByteArray noZero = header;
    noZero[4 + 25] = 'x';

    QTest::newRow("by name") << "Books.zfk" << QByteArray("no header at all") << true;
    QTest::newRow("by content") << "collection" << header << true;
    QTest::newRow("by content, other extension") << "collection.dat" << header << true;
    QTest::newRow("another magic") << "other" << otherMagic << false;
    QTest::newRow("magic without its zero byte") << "other2" << noZero << false;
    QTest::newRow("upper-case extension, no header") << "BOOKS.ZFK" << QByteArray("text") << false;
}

void TestFileAssociation::recognised()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(bool, collection);

    QFile file(files.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    const QMimeType type = QMimeDatabase().mimeTypeForFile(file.fileName());
    QCOMPARE(type.name() == mimeName, collection);
    if (collection) {
        QVERIFY(type.globPatterns().contains(QStringLiteral("*.zfk")));
        QCOMPARE(type.comment(), QStringLiteral("Books Folio Shelfkeep Files"));
    }
}

void TestFileAssociation::filesAgree()
{
    // The .desktop file.
    QFile desktop(installed(QStringLiteral("applications/%1.desktop").arg(appId)));
    QVERIFY(desktop.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> entry;
    for (const QByteArray &line : desktop.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            entry.insert(QString::fromUtf8(line.left(equals)),
                         QString::fromUtf8(line.mid(equals + 1)));
    }
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("shelfkeep %f"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), appId);
    QVERIFY(entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';')).contains(mimeName));
    QVERIFY(QFile::exists(
            installed(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(appId))));

    // The MIME package names the same type.
    const QDomDocument mime = readXml(QStringLiteral("mime/packages/%1.xml").arg(appId));
    QCOMPARE(mime.documentElement()
                     .firstChildElement(QStringLiteral("mime-type"))
                     .attribute(QStringLiteral("type")),
             mimeName);

    // The metadata launches this .desktop file and claims the type.
    const QDomDocument meta = readXml(QStringLiteral("metainfo/%1.metainfo.xml").arg(appId));
    const QDomElement component = meta.documentElement();
    QCOMPARE(component.firstChildElement(QStringLiteral("id")).text(), appId);
    QCOMPARE(component.firstChildElement(QStringLiteral("launchable")).text(),
             appId + QStringLiteral(".desktop"));
    const QDomElement provides = component.firstChildElement(QStringLiteral("provides"));
    QCOMPARE(provides.firstChildElement(QStringLiteral("mediatype")).text(), mimeName);
    QCOMPARE(provides.firstChildElement(QStringLiteral("binary")).text(),
             entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0));
}

void TestFileAssociation::iconRenders()
{
    QSvgRenderer renderer(
            installed(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(appId)));
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), QSize(128, 128));
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // Drawn, not blank, and with transparent corners around the rounded case.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(128, 128)), 255);
    image.save(SkTest::outputPath(QStringLiteral("platform")) + QStringLiteral("/app-icon.png"));
}

SK_TEST_MAIN_CORE(TestFileAssociation)
#include "tst_fileassociation.moc"
