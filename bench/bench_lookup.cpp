// Times the lookup engine with the shipped parser package against a loopback server that
// answers like Open Library: an ISBN search until the result list is there, and an item
// lookup until its values and cover are there. Prints one line per figure.

#include "benchstart.h"
#include "cloopbackhttpserver.h"
#include "csiteaddresses.h"
#include "parserhtml.h"
#include "script.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream out(stdout);

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(SK_BENCH_DATA_DIR "/online/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv,
                    "bench_lookup [--runs N]\n"
                    "Times ISBN searches and item lookups of the shipped parser package against a\n"
                    "loopback server (median of N runs, 20 by default).\n"))
        return 0;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("20"));
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    CLoopbackHttpServer server;
    server.listen();
    server.setResponse(QStringLiteral("/api/books"), fixture(QStringLiteral("openlibrary-books-isbn.json")), 200, "application/json");
    QImage cover(300, 450, QImage::Format_RGB32);
    cover.fill(Qt::darkRed);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPG");
    server.setResponse(QStringLiteral("/b/id/240001-L.jpg"), jpeg, 200, "image/jpeg");
    for (const char *site : {"https://openlibrary.org", "https://covers.openlibrary.org"})
        CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());

    ParserHtml::install();
    Script engine(nullptr, nullptr);
    engine.setParser(CParserData::loadFolder(QStringLiteral(SK_PARSER_PACKAGE_DIR)));
    if (engine.parserNames().isEmpty()) {
        out << "the shipped parser package was not found" << Qt::endl;
        return 1;
    }

    QList<double> searches;
    QList<double> items;
    for (int i = 0; i < runs; ++i) {
        QSignalSpy results(&engine, &Script::searchResult);
        QElapsedTimer clock;
        clock.start();
        engine.search(QStringLiteral("978-1-2345-6789-0"), QString(), QStringLiteral("Open Library"),
                      QStringLiteral("Books"), QStringLiteral("English"));
        if (results.isEmpty() && !results.wait(10000))
            return 1;
        searches.append(clock.nsecsElapsed() / 1e6);

        QSignalSpy closed(&engine, &Script::fieldsClose);
        clock.restart();
        engine.getDetail(results.first().at(2).toStringList().value(0));
        if (closed.isEmpty() && !closed.wait(10000))
            return 1;
        items.append(clock.nsecsElapsed() / 1e6);
    }
    out << "ISBN search to result list (median of " << runs << "): "
        << QString::number(median(searches), 'f', 1) << " ms" << Qt::endl;
    out << "item lookup with cover (median of " << runs << "): "
        << QString::number(median(items), 'f', 1) << " ms" << Qt::endl;
    return 0;
}
