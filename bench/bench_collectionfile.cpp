// Times the collection file: save, load, header read and quick search over collections made
// from the default book template, against a bare pass that reads the same file with
// QDataStream alone. Prints one line per figure.
//
//   bench_collectionfile                 10,000 and 50,000 items
//   bench_collectionfile --items N ...   other sizes
//   bench_collectionfile --roundtrip IN OUT   load IN, write OUT, compare the bytes

#include "benchstart.h"
#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "collectioninfo.h"
#include "cstreamformat.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Builds a repeatable collection in memory, writes it to a temporary folder and then times the
// ways of reading, writing and searching it. runSize saves the built collection, reads the file
// with barePass, has a child process measure the memory of a load, loads the file itself and runs
// the remaining steps on the loaded copy. The bare passes have the file's layout written into
// them, so a change to what CDataFile saves has to be followed there. The same program is also the
// child, chosen by its arguments in main, and another mode compares the bytes after a load and a
// save.
QTextStream out(stdout);

void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

const char *const kWords[] = {"the",    "shadow",  "river", "winter", "glass", "kingdom", "silent",
                              "garden", "stone",   "night", "of",     "and",   "fire",    "letters",
                              "house",  "journey", "north", "summer", "last",  "city",    "dream",
                              "iron",   "orchard", "sea",   "song",   "lost",  "light",   "bridge"};
const char *const kNames[] = {"Anna",
                              "Boris",
                              "Clara",
                              "David",
                              "Elena",
                              "Frank",
                              "Greta",
                              "Hugo",
                              "Irene",
                              "Jonas",
                              "Karin",
                              "Lukas",
                              "Marta",
                              "Nils"};
const char *const kSurnames[] = {"Berg",
                                 "Castell",
                                 "Dahl",
                                 "Eriksen",
                                 "Fontaine",
                                 "Gallo",
                                 "Holm",
                                 "Ivanova",
                                 "Jansen",
                                 "Keller",
                                 "Lindqvist",
                                 "Moreau",
                                 "Novak",
                                 "Ortega"};

// Draws with repeats from kWords and capitalises the first letter. Each word takes one draw from
// the shared generator, so a change in the count shifts the values that follow.
QString words(QRandomGenerator &random, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]);
    QString text = list.join(QLatin1Char(' '));
    text[0] = text[0].toUpper();
    return text;
}

template<typename T>
T &valueOf(CDataFile &file, CDataFile::slinedata *item, const char *key)
{
    // values holds untyped pointers, so nothing checks the cast: T has to be the type the field
    // stores, such as QStringList for authors or int for pages, and the key must exist in the
    // template.
    return *static_cast<T *>(item->values[file.findFieldByKey(QString::fromLatin1(key))]);
}

void fill(CDataFile &file, int count)
{
    CDefaultTemplate::build(&file, QStringLiteral("Bench"), QImage(), QString());
    file.folder = QStringLiteral("/bench");
    file.fileName = QStringLiteral("bench.zfk");
    // The fixed seed gives the same collection on every run, which keeps the figures comparable.
    // An added or removed draw changes the values generated after it.
    QRandomGenerator random(42);
    // A subject is stored as an index into this field's value list, so the count is the exclusive
    // upper limit for the draws below.
    const int subjects = file.fields[file.findFieldByKey(QStringLiteral("subj"))].values.size();
    for (int n = 0; n < count; ++n) {
        auto *item = new CDataFile::slinedata;
        file.initRecord(item);
        // The record is set up and given the default values before valueOf writes through its
        // pointers; copying the defaults later would overwrite what was generated.
        file.copyRecord(file.defaultRecord->values, item->values);
        // Distinct and never 0: item 0 gets 1, item 1 gets 7920. The cast comes before the
        // multiplication, so a large n does not overflow int.
        item->uniqueId = quint64(n) * 7919 + 1;
        valueOf<QString>(file, item, "title") = words(random, 2 + random.bounded(5));
        valueOf<QStringList>(file, item, "authors") = QStringList {
                QString::fromLatin1(kSurnames[random.bounded(14)]) + QStringLiteral(", ")
                + QString::fromLatin1(kNames[random.bounded(14)])};
        valueOf<QString>(file, item, "publ") = words(random, 2) + QStringLiteral(" Press");
        valueOf<QString>(file, item, "date") = QString::number(1950 + random.bounded(75));
        // The draw has at most nine digits and is padded to ten, so 42 gives 9780000000042 and the
        // text is 13 characters long for every item.
        valueOf<QString>(file, item, "id") = QStringLiteral("978%1").arg(random.bounded(1000000000),
                                                                         10,
                                                                         10,
                                                                         QLatin1Char('0'));
        valueOf<QString>(file, item, "format") = QStringLiteral("Paperback");
        valueOf<QString>(file, item, "lang") = QStringLiteral("English");
        valueOf<QString>(file, item, "plot") = words(random, 40 + random.bounded(40));
        valueOf<QString>(file, item, "notes") = words(random, random.bounded(12));
        valueOf<QList<int>>(file, item, "subj") = QList<int> {random.bounded(subjects),
                                                              random.bounded(subjects)};
        valueOf<int>(file, item, "pages") = 80 + random.bounded(900);
        valueOf<int>(file, item, "rating") = random.bounded(6);
        valueOf<double>(file, item, "price") = random.bounded(5000) / 100.0;
        valueOf<CDataFile::ImageList>(file, item, "images") = CDataFile::ImageList {
                CImageItem {n + 1, QStringLiteral("front")}};
        file.records.append(item);
    }
}

bool saveFile(CDataFile &file, const QString &path)
{
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&target);
    const QFileInfo info(path);
    file.save(stream, info.absolutePath() + QLatin1Char('/'), path, false, true);
    // The result of the save is judged by the stream's status, where QDataStream records a failed
    // write.
    return stream.status() == QDataStream::Ok;
}

int loadFile(CDataFile &file, const QString &path)
{
    QFile source(path);
    // A file that cannot be opened gives -1; otherwise the code of load() is passed on, and the
    // callers take 0 as success.
    if (!source.open(QIODevice::ReadOnly))
        return -1;
    QDataStream stream(&source);
    const QFileInfo info(path);
    return file.load(stream, info.absolutePath() + QLatin1Char('/'), path, nullptr);
}

// The floor: the same file read with QDataStream's own operators into throw-away values,
// following the field types, with no checks and no collection built.
qint64 barePass(const QString &path, const QVector<int> &types)
{
    QFile source(path);
    source.open(QIODevice::ReadOnly);
    QDataStream s(&source);
    // Applied before the first value, as the bare write in runSize does, because QDataStream's
    // settings decide how values are laid out.
    CStreamFormat::apply(s);
    qint64 characters = 0;
    QString text;
    QStringList list;
    QList<QByteArray> blobs;
    QMap<QString, QString> map;
    QImage image;
    QIcon icon;
    QSize size;
    QDateTime time;
    qint32 i32 = 0;
    quint32 u32 = 0;
    qint64 i64 = 0;
    quint8 u8 = 0;
    qint8 i8 = 0;
    bool flag = false;
    double number = 0;
    s.skipRawData(4 + 26);
    // The reads have to follow the file's order and types exactly. Strings and lists carry their
    // own length, so one value too many or too few makes the lengths after it wrong.
    s >> i32 >> text >> text >> i32 >> text >> i32 >> i32 >> image;
    qint32 fieldCount = 0;
    s >> fieldCount >> list >> list >> blobs >> map >> list >> u32 >> u8 >> text >> size >> flag;
    for (int f = 0; f < fieldCount; ++f) {
        s >> i32 >> text >> text >> text >> list;
        // 3 + 8 + 2 + 2 + 1 = 16 integers per field, read into the same variable since their
        // values are not needed.
        for (int k = 0; k < 3 + 8 + 2 + 2 + 1; ++k)
            s >> i32;
        s >> i32 >> text >> map >> i8;
    }
    qint32 pages = 0;
    s >> pages;
    for (int p = 0; p < pages; ++p)
        s >> text >> icon;
    qint32 items = 0;
    s >> items >> i32;
    // The <= is needed: the file holds one record more than its item count, so 10 items mean 11
    // passes.
    for (int n = 0; n <= items; ++n) {
        s >> time >> i64;
        // types has the fields in collection order, which is the order of the values inside a
        // record.
        for (const int type : types) {
            switch (type) {
            case CDataFile::FT_NUMBER:
                s >> number;
                break;
            case CDataFile::FT_STRING:
            case CDataFile::FT_TEXT:
            case CDataFile::FT_CATEGORY:
            case CDataFile::FT_FIXEDCATEGORY:
                s >> text;
                characters += text.size();
                break;
            case CDataFile::FT_IMAGELIST: {
                qint32 count = 0;
                // A count, then an id and a caption per image, the same layout the bare write
                // produces.
                s >> count;
                for (int k = 0; k < count; ++k)
                    s >> i32 >> text;
                break;
            }
            case CDataFile::FT_TAGS:
            case CDataFile::FT_AUTHORS: {
                qint32 count = 0;
                s >> count;
                for (int k = 0; k < count; ++k) {
                    if (type == CDataFile::FT_TAGS) {
                        s >> i32;
                    } else {
                        s >> text;
                        characters += text.size();
                    }
                }
                break;
            }
            case CDataFile::FT_ICON:
                // 12 bytes for an icon, matching the two zeros of the bare write.
                s >> i32 >> i64;
                break;
            default:
                s >> i32;
                break;
            }
        }
    }
    return characters;
}

int runSize(int count, const QString &folder)
{
    const QString path = folder + QStringLiteral("/bench%1.zfk").arg(count);
    QVector<int> types;
    qint64 fileSize = 0;
    {
        // The built collection lives in this block only, so it is gone before the load is timed;
        // the field types and the file size are kept outside because the later steps need them.
        CDataFile file(nullptr, nullptr);
        fill(file, count);
        for (const CDataFile::sfielddata &field : qAsConst(file.fields))
            types << field.type;
        QElapsedTimer clock;
        // Started after fill, so that making the random values is not counted.
        clock.start();
        if (!saveFile(file, path)) {
            out << "save failed" << Qt::endl;
            return 1;
        }
        figure(QStringLiteral("items %1: save of the built collection").arg(count),
               clock.nsecsElapsed() / 1e6,
               QStringLiteral("ms"));
        fileSize = QFileInfo(path).size();
        figure(QStringLiteral("items %1: file size").arg(count),
               fileSize / 1024.0,
               QStringLiteral("kB"));
    }

    QElapsedTimer clock;
    clock.start();
    const qint64 characters = barePass(path, types);
    figure(QStringLiteral("items %1: bare QDataStream read (floor)").arg(count),
           clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));
    Q_UNUSED(characters)

    // The peak memory of a load, measured in a fresh process so that memory freed earlier in
    // this one does not hide it.
    QProcess child;
    // The child runs this program in its load-peak mode and prints one number in kB. If its load
    // fails it prints nothing, and the empty text turns into 0.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-peak"), path});
    child.waitForFinished(-1);
    const qint64 peakKb = child.readAllStandardOutput().trimmed().toLongLong();
    figure(QStringLiteral("items %1: peak memory of a load").arg(count),
           peakKb / 1024.0,
           QStringLiteral("MB"));
    // A peak of 60000 kB for a file of 20480000 bytes gives 61440000 / 20480000 = 3.0 x.
    figure(QStringLiteral("items %1: peak memory of a load / file size").arg(count),
           peakKb * 1024.0 / fileSize,
           QStringLiteral("x"));

    CDataFile file(nullptr, nullptr);
    clock.restart();
    // The later steps use this loaded collection, so a failed load ends the run here.
    if (loadFile(file, path) != 0) {
        out << "load failed" << Qt::endl;
        return 1;
    }
    figure(QStringLiteral("items %1: load").arg(count),
           clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));

    // The bare write: the same values written with QDataStream alone (save's floor).
    {
        QFile target(path + QStringLiteral(".bare"));
        target.open(QIODevice::WriteOnly);
        QDataStream s(&target);
        CStreamFormat::apply(s);
        clock.restart();
        // Only the records are written, without the header and the field descriptions, so this
        // floor covers less than a full save does.
        for (const CDataFile::slinedata *item : qAsConst(file.records)) {
            // The same date and number that barePass reads in front of a record's values.
            s << item->modified << item->uniqueId;
            for (int f = 0; f < file.fields.size(); ++f) {
                const void *value = item->values.at(f);
                switch (file.fields.at(f).type) {
                case CDataFile::FT_NUMBER:
                    s << *static_cast<const double *>(value);
                    break;
                case CDataFile::FT_STRING:
                case CDataFile::FT_TEXT:
                case CDataFile::FT_CATEGORY:
                case CDataFile::FT_FIXEDCATEGORY:
                    s << *static_cast<const QString *>(value);
                    break;
                case CDataFile::FT_AUTHORS:
                    s << *static_cast<const QStringList *>(value);
                    break;
                case CDataFile::FT_TAGS:
                    s << *static_cast<const QList<int> *>(value);
                    break;
                case CDataFile::FT_IMAGELIST: {
                    const auto &images = *static_cast<const CDataFile::ImageList *>(value);
                    s << qint32(images.size());
                    for (const CImageItem &image : images)
                        s << qint32(image.id) << image.caption;
                    break;
                }
                case CDataFile::FT_ICON:
                    s << qint32(0) << qint64(0);
                    break;
                default:
                    s << *static_cast<const int *>(value);
                    break;
                }
            }
        }
        // Closing flushes QFile's buffer, so the last bytes are written inside the timed stretch.
        target.close();
        figure(QStringLiteral("items %1: bare QDataStream write (floor)").arg(count),
               clock.nsecsElapsed() / 1e6,
               QStringLiteral("ms"));
        QFile::remove(path + QStringLiteral(".bare"));
    }
    clock.restart();
    saveFile(file, path + QStringLiteral(".again"));
    figure(QStringLiteral("items %1: save of the loaded collection").arg(count),
           clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));
    QFile::remove(path + QStringLiteral(".again"));

    clock.restart();
    CollectionInfo info;
    CDataFile::readCollectionInfo(path, &info, QString());
    figure(QStringLiteral("items %1: header read").arg(count),
           clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));

    CDataFile::sfiltercond search;
    search.op = CDataFile::OP_CONTAINS;
    search.fieldIndex = file.findFieldByKey(QStringLiteral("title"));
    search.value = QStringLiteral("winter glass");
    file.searchFilter.conditions = {search};
    file.activeFilter = 1;
    int passing = 0;
    clock.restart();
    // Each record is tested in turn. The number of matches is printed below, and as the collection
    // is the same on every run, a new number there means that the filter or the generated data has
    // changed, not just the speed.
    for (const CDataFile::slinedata *item : qAsConst(file.records))
        passing += file.passesFilters(item->values) ? 1 : 0;
    figure(QStringLiteral("items %1: quick search over all items").arg(count),
           clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));
    figure(QStringLiteral("items %1: quick search matches").arg(count),
           passing,
           QStringLiteral("items"));
    return 0;
}

// Child mode: loads a file and prints how far the resident memory rose above its level before.
int loadPeak(const QString &path)
{
    CDataFile file(nullptr, nullptr);
    // The level before is taken first and the peak then reset, so VmHWM afterwards shows the
    // highest point of the load and not one reached during start-up.
    const qint64 before = benchStatusKb("VmRSS:");
    benchResetPeak();
    if (loadFile(file, path) != 0)
        return 1;
    // The parent parses the whole output as one number, so this mode must print nothing else on
    // success.
    out << benchStatusKb("VmHWM:") - before << Qt::endl;
    return 0;
}

// Loads one file, saves it as the other and compares both in full. A difference is printed as no
// and still returns 0; the exit code reports a failed load or save.
int roundTrip(const QString &in, const QString &outPath)
{
    CDataFile file(nullptr, nullptr);
    QElapsedTimer clock;
    clock.start();
    const int result = loadFile(file, in);
    if (result != 0) {
        out << "load failed with code " << result << Qt::endl;
        return 1;
    }
    figure(QStringLiteral("load"), clock.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    figure(QStringLiteral("items"), file.records.size(), QStringLiteral("items"));
    clock.restart();
    if (!saveFile(file, outPath)) {
        out << "save failed" << Qt::endl;
        return 1;
    }
    figure(QStringLiteral("save"), clock.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    QFile a(in);
    QFile b(outPath);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    out << "identical bytes: " << (a.readAll() == b.readAll() ? "yes" : "no") << Qt::endl;
    return 0;
}

} // namespace

static const char usage[] =
        "usage: bench_collectionfile [--items N [N ...]]\n"
        "       bench_collectionfile --roundtrip IN OUT\n"
        "       bench_collectionfile --load-peak FILE\n"
        "\n"
        "Times save, load, header read and quick search over collections of N items\n"
        "(default 10000 and 50000) from the default book template, against a bare\n"
        "QDataStream pass. --roundtrip loads IN, writes OUT and compares the bytes;\n"
        "--load-peak loads FILE and prints how much the peak memory grew (kB).\n";

int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv, usage))
        return 0;
    // Icons are read as QIcon, whose pixmaps need a QGuiApplication, so a QCoreApplication would
    // not do even though no window is shown.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The two modes need the exact number of arguments; with any other number the program goes on
    // to the timing.
    if (args.size() == 3 && args.at(1) == QLatin1String("--load-peak"))
        return loadPeak(args.at(2));
    if (args.size() == 4 && args.at(1) == QLatin1String("--roundtrip"))
        return roundTrip(args.at(2), args.at(3));
    QList<int> sizes {10000, 50000};
    const int itemsAt = args.indexOf(QStringLiteral("--items"));
    // indexOf gives -1 when the option is absent, and index 0 is the program itself. Every
    // argument after --items is taken as a size, so nothing else may follow it.
    if (itemsAt > 0) {
        sizes.clear();
        for (int i = itemsAt + 1; i < args.size(); ++i)
            sizes << args.at(i).toInt();
    }
    // Removed with its files when main returns, also after a failed run.
    QTemporaryDir dir;
    for (const int count : qAsConst(sizes)) {
        if (runSize(count, dir.path()) != 0)
            return 1;
    }
    return 0;
}
