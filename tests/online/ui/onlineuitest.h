#pragma once

#include "cappsettings.h"
#include "cloopbackhttpserver.h"
#include "cdatafile.h"
#include "cparserdata.h"
#include "cprogressdialog.h"
#include "cthemeresources.h"
#include "sklookcheck.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest/QtTest>

#include <memory>

// Helpers of the online windows' tests: settings with the real theme, the shipped parser
// package found through the template folder, fixture packages in the user's folder, and
// pictures of windows for review.
namespace OnlineTest {

inline std::unique_ptr<CAppSettings> makeSettings()
{
    static const bool installed = [] {
        CThemeResources::install();
        CProgressDialog::install();
        return true;
    }();
    Q_UNUSED(installed);
    std::unique_ptr<CAppSettings> settings(new CAppSettings);
    // The shipped package, as the program finds it in its template folder.
    settings->templatesFolder = QFileInfo(QStringLiteral(SK_PARSER_PACKAGE)).absolutePath()
                                + QStringLiteral("/../");
    return settings;
}

// Puts a package into the user's folder, where it is found before the shipped one; an empty
// package removes it.
inline void setUserPackage(CAppSettings *settings, const CParserData &package)
{
    const QString folder = settings->dataRoot + QStringLiteral("/TavrinFS");
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/parser.prb"));
    if (package.entries.isEmpty())
        return;
    QFile file(folder + QStringLiteral("/parser.prb"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(CParserData::toBytes(package));
}

inline QByteArray picture(const QColor &colour, const QString &format = QStringLiteral("PNG"))
{
    QImage image(60, 90, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(10, 10, 40, 30, colour.darker(180));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format.toLatin1().constData());
    return bytes;
}

// The small, medium and large cover of the fixture book (Open Library cover 240001).
inline void serveCovers(CLoopbackHttpServer &server)
{
    for (const char *size : {"S", "M", "L"})
        server.setResponse(QStringLiteral("/b/id/240001-%1.jpg").arg(QLatin1String(size)),
                           picture(Qt::darkRed),
                           200,
                           "image/png");
}

inline QByteArray fixture(const QString &name)
{
    QFile file(SkTest::dataPath(QStringLiteral("online/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Photographs a shown window under build/test-output/online and checks what a user sees.
inline void store(QWidget *window, CAppSettings *settings, const QString &name)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(100);
    const QString theme = settings->theme->themeNames.at(settings->theme->currentTheme())
                                  .toLower()
                                  .remove(QLatin1Char(' '));
    const QString path = SkTest::outputPath(QStringLiteral("online")) + QLatin1Char('/') + name
                         + QLatin1Char('-') + theme + QStringLiteral(".png");
    QVERIFY(window->grab().save(path));
    const QStringList faults = SkLook::faults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(name + ": " + faults.join(QStringLiteral("; "))));
}

} // namespace OnlineTest
