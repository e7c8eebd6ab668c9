// Times the add window and the book updater with the shipped parser package against a
// loopback server that answers like Open Library: an ISBN typed into the add window until its
// result is listed (beyond the window's own pause before it searches), and the updater over
// many items, with its resident memory. Prints one line per figure.

#include "benchstart.h"
#include "caddlg.h"
#include "caddlgwin.h"
#include "cappsettings.h"
#include "cbookupdatedlg.h"
#include "cbookupdatedlgwin.h"
#include "cloopbackhttpserver.h"
#include "csiteaddresses.h"
#include "cstorage.h"
#include "parserhtml.h"
#include "skcollectionbuilder.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

#include <algorithm>

namespace {

QTextStream out(stdout);

// Returns the whole file from the online folder of the bench data, or an empty array when it
// cannot be opened. The caller gets no other sign of a missing file.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(SK_BENCH_DATA_DIR "/online/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the list by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: 20 times give index 10, the eleventh smallest. An empty list
// gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The second number of statm is the count of resident pages, so it is multiplied by the page size:
// 25600 pages of 4096 bytes are 100 MB. A file that cannot be opened gives 0.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.value(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// The time of one reply of the fixture server, as the updater's requests see it.
double replyMs(CLoopbackHttpServer &server)
{
    // One manager serves all 20 requests, which run strictly one after another, so no reply time
    // includes waiting behind another request.
    QNetworkAccessManager manager;
    QList<double> times;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = manager.get(
                QNetworkRequest(server.url("/api/books?bibkeys=ISBN:9781234567890")));
        QEventLoop loop;
        // Connecting after get() is early enough, because finished is delivered from the event
        // loop, which first runs in exec() below.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        times.append(clock.nsecsElapsed() / 1e6);
        // The local loop has returned by now, so no signal of the reply is still being handled and
        // it can be deleted directly.
        delete reply;
    }
    return median(times);
}

} // namespace

// Sets up the loopback server, the site addresses, the parser and an empty collection first, since
// both measurements depend on them. The add window is measured before the collection is filled
// with items for the updater. Returns 1 when no source is listed or a search takes longer than 10
// seconds.
int main(int argc, char *argv[])
{
    if (!benchStart(argc,
                    argv,
                    "bench_onlinewindows [--runs N] [--items N]\n"
                    "Times an ISBN search in the add window (median of N runs, 10 by default) and\n"
                    "the book updater over N items (1000 by default) against a loopback server,\n"
                    "with the updater's resident memory.\n"))
        return 0;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption runsOption(QStringLiteral("runs"),
                                  QStringLiteral("runs"),
                                  QStringLiteral("N"),
                                  QStringLiteral("10"));
    QCommandLineOption itemsOption(QStringLiteral("items"),
                                   QStringLiteral("items"),
                                   QStringLiteral("N"),
                                   QStringLiteral("1000"));
    parser.addOption(runsOption);
    parser.addOption(itemsOption);
    parser.process(app);
    // Text that is not a number converts to 0, so both "--runs abc" and "--runs 0" give one run.
    // With at least one run the medians below have a value to report.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int itemCount = std::max(1, parser.value(itemsOption).toInt());

    CLoopbackHttpServer server;
    server.listen();
    server.setResponse(QStringLiteral("/api/books"),
                       fixture(QStringLiteral("openlibrary-books-isbn.json")),
                       200,
                       "application/json");
    // A plain 300 x 450 picture is compressed once in memory, and the same bytes answer for the S,
    // M and L sizes of the cover.
    QImage cover(300, 450, QImage::Format_RGB32);
    cover.fill(Qt::darkRed);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPG");
    for (const char *size : {"S", "M", "L"})
        server.setResponse(QStringLiteral("/b/id/240001-%1.jpg").arg(QLatin1String(size)),
                           jpeg,
                           200,
                           "image/jpeg");
    // Both sites are pointed at the one loopback server. This has to come before the first window
    // searches, and it needs the server to be listening so that its url is known.
    for (const char *site : {"https://openlibrary.org", "https://covers.openlibrary.org"})
        CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());
    ParserHtml::install();

    QTemporaryDir folder;
    CAppSettings settings;
    // The setting takes the folder that contains the parser package, not the package folder
    // itself.
    settings.templatesFolder = QStringLiteral(SK_PARSER_PACKAGE_DIR "/../");
    CStorage::settings s;
    s.imageFolder = folder.path() + QStringLiteral("/img/");
    s.cacheFolder = folder.path() + QStringLiteral("/cache/");
    s.tempFolder = folder.path() + QStringLiteral("/tmp/");
    for (const QString &path : {s.imageFolder, s.cacheFolder, s.tempFolder})
        QDir().mkpath(path);
    CStorage storage(nullptr, s);
    CDataFile data(&storage, &settings);
    SkCollectionBuilder(&data).defaultTemplate();
    data.updateGridColumns();

    // The add window: from the key that settles the input to the listed result.
    QList<double> pauses;
    // Both lists get one value in milliseconds per run: pauses runs up to the first request,
    // listings from there to the listed result.
    QList<double> listings;
    for (int i = 0; i < runs; ++i) {
        // A new window is made for each run, so the wait below cannot be satisfied by a result
        // left from the run before.
        CAddDlgWin window(&data, &settings, nullptr);
        CAddDlg *dlg = window.content;
        if (dlg->sourceList->count() == 0) {
            out << "the shipped parser package was not found" << Qt::endl;
            return 1;
        }
        QElapsedTimer clock;
        // A value of -1 means that no request has been seen yet. The first request replaces it,
        // and later ones in the same run leave it alone.
        double asked = -1;
        QMetaObject::Connection seen = QObject::connect(&server,
                                                        &CLoopbackHttpServer::requestReceived,
                                                        [&](const QString &) {
                                                            if (asked < 0)
                                                                asked = clock.nsecsElapsed() / 1e6;
                                                        });
        clock.start();
        dlg->codeEdit->setText(QStringLiteral("978-1-2345-6789-0"));
        // The count is tested first, so item(0) is read only when there is an item. A single entry
        // with other text does not end the wait.
        while (!(dlg->resultList->count() == 1
                 && dlg->resultList->item(0)->text().startsWith(QLatin1String("War")))) {
            // The window's timers and network replies advance only while events are processed
            // here, so this call is what lets the search proceed.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (clock.elapsed() > 10000)
                return 1;
        }
        const double listed = clock.nsecsElapsed() / 1e6;
        // The handler refers to clock and asked, which end with this run while the server lives
        // on. Left connected, it would write to dead variables at the next run's request.
        QObject::disconnect(seen);
        pauses.append(asked);
        // A first request at 300 ms and a result at 340 ms count as a pause of 300 and a listing
        // time of 40.
        listings.append(listed - asked);
    }
    out << "add window: pause before the ISBN search (median of " << runs
        << "): " << QString::number(median(pauses), 'f', 1) << " ms" << Qt::endl;
    out << "add window: ISBN search to listed result beyond the pause (median of " << runs
        << "): " << QString::number(median(listings), 'f', 1) << " ms" << Qt::endl;

    // The updater over many items.
    for (int i = 0; i < itemCount; ++i) {
        CDataFile::slinedata *item = SkCollectionBuilder(&data).addItem();
        SkCollectionBuilder(&data).set(item, QStringLiteral("id"), QStringLiteral("9781234567890"));
        SkCollectionBuilder(&data).set(item,
                                       QStringLiteral("title"),
                                       QStringLiteral("Item %1").arg(i));
    }
    data.options.insert(QStringLiteral("parsersName"), QStringLiteral("Open Library[#]English"));
    QTableWidget grid(itemCount, 1);
    for (int i = 0; i < itemCount; ++i) {
        // The cell's user data holds the item id, which ties the grid row to its record. The table
        // takes ownership of the cell in setItem.
        auto *cell = new QTableWidgetItem;
        cell->setData(Qt::UserRole, data.records.at(i)->itemId);
        grid.setItem(i, 0, cell);
    }
    grid.selectAll();
    const double reply = replyMs(server);
    // Read after the items and the grid exist but before the window is made, so the growth
    // includes the window itself and leaves out the collection.
    const double before = residentMb();
    double peak = before;
    CBookUpdateDlgWin window(&data, &settings, &grid, &storage, nullptr);
    QTimer sampler;
    // The timer can fire only while OnOk processes events. The extra reading after OnOk covers
    // memory taken since the last tick.
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentMb()); });
    sampler.start(100);
    QElapsedTimer clock;
    clock.start();
    window.content->OnOk();
    const double total = clock.nsecsElapsed() / 1e6;
    sampler.stop();
    peak = std::max(peak, residentMb());
    out << "fixture server reply time (median of 20): " << QString::number(reply, 'f', 2) << " ms"
        << Qt::endl;
    // The limit is printed for comparison and does not affect the exit code. With 1000 items and a
    // reply time of 0.5 ms it is 2 x 1000 x 0.5 = 1000 ms.
    out << "updater over " << itemCount << " items: " << QString::number(total, 'f', 0)
        << " ms (limit 2 x " << itemCount
        << " x reply time = " << QString::number(2 * itemCount * reply, 'f', 0) << " ms)"
        << Qt::endl;
    out << "updater resident memory: start " << QString::number(before, 'f', 1) << " MB, peak "
        << QString::number(peak, 'f', 1) << " MB, growth " << QString::number(peak - before, 'f', 1)
        << " MB" << Qt::endl;
    return 0;
}
