// Times the lookup engine with the shipped parser package against a loopback server that
// answers like Open Library: an ISBN search until the result list is there, and an item
// lookup until its values and cover are there. Prints one line per figure.
//
// With --package FILE.prb and --search WORDS (or --isbn CODE) it runs one search of that
// package instead, through the engine and limits the add window uses, against the sites of
// SHELFKEEP_SITE_ADDRESSES, and prints the time, the peak memory and the result or the error.
// Exit status 0 on a result, 1 on a failure.

#include "benchstart.h"
#include "cdatafile.h"
#include "cloopbackhttpserver.h"
#include "cscriptrunner.h"
#include "cscriptsandbox.h"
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

// A file that cannot be opened gives empty bytes and no error, so a missing fixture shows up only
// later, as a search without a usable answer.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(SK_BENCH_DATA_DIR "/online/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorts its own copy and takes the upper of the two middle values when the count is even: 20 runs
// give index 10, the 11th smallest. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// One search of the given package; the engine is the add window's, with its limits.
int runPackage(const QString &path, const QString &words, const QString &isbn, const QString &wanted)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out << "error: cannot read " << path << Qt::endl;
        return 1;
    }
    const CParserData package = CParserData::fromBytes(file.readAll());
    // Done after the package is read, so that the peak printed at the end belongs to the engine
    // and its search.
    benchResetPeak();
    QElapsedTimer clock;
    clock.start();
    // Stays 1 unless names are found. It is declared outside the block because the block's end
    // destroys the engine, and the peak memory is read only after that.
    int status = 1;
    {
        ParserHtml::install();
        // The add window's engine serves an open collection.
        CDataFile collection(nullptr, nullptr);
        // Built after the collection it points to, and so destroyed before it.
        Script engine(&collection, nullptr);
        engine.setParser(package);
        // Without a wanted source the first declared one is used. A package that declares none
        // leaves the name empty, and the search is then skipped.
        const QString source = wanted.isEmpty() ? engine.parserNames().value(0) : wanted;
        QString message;
        // Each status text replaces the one before, so the last one is left to be printed as the
        // error if no result comes.
        QObject::connect(&engine, &Script::statusMes, [&message](const QString &text) { message = text; });
        // Must be listening before search() is called, since a result may be signalled before that
        // call returns.
        QSignalSpy results(&engine, &Script::searchResult);
        if (!CScriptRunner::lookupStopped() && !source.isEmpty()) {
            // The package's first category and language are used. A package without categories
            // gets "Books", one without languages an empty string.
            engine.search(words, isbn, source, engine.categoryNames().value(0, QStringLiteral("Books")),
                          engine.localisationNames().value(0));
            // The engine answers every search, at the latest when its budget is spent.
            if (results.isEmpty())
                results.wait(CScriptRunner::lookupBudget() + 15000);
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        out << "source: " << (source.isEmpty() ? QStringLiteral("(none declared)") : source) << Qt::endl;
        out << "time: " << QString::number(ms, 'f', 1) << " ms" << Qt::endl;
        // The second argument of the signal holds the names. No signal and a signal with an empty
        // list are handled alike, as a failure.
        const QStringList names = results.isEmpty() ? QStringList() : results.first().at(1).toStringList();
        if (!names.isEmpty()) {
            out << "result: " << names.size() << " found" << Qt::endl;
            for (const QString &name : names)
                out << "  " << name << Qt::endl;
            status = 0;
        } else {
            // The engine's own last status text is preferred. Only without one is the reason
            // looked up, first a general stop of lookups and then the plain lack of an answer.
            if (message.isEmpty())
                message = CScriptRunner::lookupStopped() ? CScriptRunner::stopReason()
                                                         : QStringLiteral("no answer");
            out << "error: " << message << Qt::endl;
        }
    }
    // The engine and its workers have ended: their peak is known now.
    out << "peak memory: program " << benchStatusKb("VmHWM:") / 1024 << " MB, script workers "
        << CScriptSandbox::peakWorkerKb() / 1024 << " MB (bound " << CScriptSandbox::memoryLimitMb()
        << " MB beyond the idle engine)" << Qt::endl;
    return status;
}

} // namespace

// The exit status is 2 when --package comes without words or a code, 1 when a lookup fails or the
// shipped package is not found, and 0 otherwise, which includes the case where benchStart() ends
// the run.
int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv,
                    "bench_lookup [--runs N]\n"
                    "Times ISBN searches and item lookups of the shipped parser package against a\n"
                    "loopback server (median of N runs, 20 by default).\n"
                    "bench_lookup --package FILE.prb (--search WORDS | --isbn CODE) [--source NAME]\n"
                    "             [--budget-ms N] [--memory-mb N]\n"
                    "Runs one search of the package (its first declared source unless named) with\n"
                    "the add window's engine and limits against the sites of SHELFKEEP_SITE_ADDRESSES,\n"
                    "and prints the time, the peak memory and the result or the error.\n"))
        return 0;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("20"));
    parser.addOption(runsOption);
    QCommandLineOption packageOption(QStringLiteral("package"), QStringLiteral("package"), QStringLiteral("FILE"));
    QCommandLineOption searchOption(QStringLiteral("search"), QStringLiteral("words"), QStringLiteral("WORDS"));
    QCommandLineOption isbnOption(QStringLiteral("isbn"), QStringLiteral("code"), QStringLiteral("CODE"));
    QCommandLineOption sourceOption(QStringLiteral("source"), QStringLiteral("source"), QStringLiteral("NAME"));
    QCommandLineOption budgetOption(QStringLiteral("budget-ms"), QStringLiteral("budget"), QStringLiteral("N"));
    QCommandLineOption memoryOption(QStringLiteral("memory-mb"), QStringLiteral("memory"), QStringLiteral("N"));
    parser.addOptions({packageOption, searchOption, isbnOption, sourceOption, budgetOption, memoryOption});
    parser.process(app);
    // Both limits are set before the branch on --package, since runPackage() reads the budget for
    // its wait and prints the memory bound. Without the options the built-in limits stay.
    if (parser.isSet(budgetOption))
        CScriptRunner::setLookupBudget(parser.value(budgetOption).toInt());
    if (parser.isSet(memoryOption))
        CScriptSandbox::setMemoryLimitMb(parser.value(memoryOption).toInt());
    if (parser.isSet(packageOption)) {
        // One of the two is enough; if both are given, both are passed on to the search.
        if (!parser.isSet(searchOption) && !parser.isSet(isbnOption)) {
            out << "error: --search WORDS or --isbn CODE is needed" << Qt::endl;
            return 2;
        }
        return runPackage(parser.value(packageOption), parser.value(searchOption), parser.value(isbnOption),
                          parser.value(sourceOption));
    }
    // Zero, a negative number and text that is not a number all become one run, so the medians
    // have at least one value.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    CLoopbackHttpServer server;
    // Has to come before url() is asked for below, as the server's address is needed there.
    server.listen();
    server.setResponse(QStringLiteral("/api/books"), fixture(QStringLiteral("openlibrary-books-isbn.json")), 200, "application/json");
    // The cover is encoded once, in memory and ahead of the timed loop, so making it adds nothing
    // to the item figure.
    QImage cover(300, 450, QImage::Format_RGB32);
    cover.fill(Qt::darkRed);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPG");
    server.setResponse(QStringLiteral("/b/id/240001-L.jpg"), jpeg, 200, "image/jpeg");
    // Both sites are mapped to the loopback server before the first search: one serves the book
    // data, the other the cover image.
    for (const char *site : {"https://openlibrary.org", "https://covers.openlibrary.org"})
        CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());

    ParserHtml::install();
    // This engine gets no collection, unlike the one in runPackage(), which copies the setup of
    // the add window.
    Script engine(nullptr, nullptr);
    engine.setParser(CParserData::loadFolder(QStringLiteral(SK_PARSER_PACKAGE_DIR)));
    if (engine.parserNames().isEmpty()) {
        out << "the shipped parser package was not found" << Qt::endl;
        return 1;
    }

    QList<double> searches;
    QList<double> items;
    // One engine serves all runs, so start-up work falls into the first run, and the median keeps
    // it from dominating. The spies are made anew in each run, so first() is the result of the
    // current search.
    for (int i = 0; i < runs; ++i) {
        QSignalSpy results(&engine, &Script::searchResult);
        QElapsedTimer clock;
        clock.start();
        // The ISBN is passed as the search words and the separate ISBN argument stays empty, as if
        // the number had been typed into the search text.
        engine.search(QStringLiteral("978-1-2345-6789-0"), QString(), QStringLiteral("Open Library"),
                      QStringLiteral("Books"), QStringLiteral("English"));
        // Ten seconds without an answer end the program with status 1, before any median is
        // printed.
        if (results.isEmpty() && !results.wait(10000))
            return 1;
        // Nanoseconds are divided down to keep fractions of a millisecond: 1,250,000 ns is stored
        // as 1.25.
        searches.append(clock.nsecsElapsed() / 1e6);

        // Set up before getDetail() for the same reason as the search spy: the closing signal
        // could come before the call returns.
        QSignalSpy closed(&engine, &Script::fieldsClose);
        clock.restart();
        // The third argument of the search result lists what getDetail() takes; its first entry is
        // looked up. An empty list passes an empty string. The clock was restarted just before, so
        // the search time is not counted again.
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
