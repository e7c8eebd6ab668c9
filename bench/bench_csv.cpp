// Times the CSV transfer and the category manager over collections made from the default book
// template, and runs the CSV commands on real files. Prints one line per figure.
//
//   bench_csv                                   10,000 and 50,000 items
//   bench_csv --items N ...                     other sizes
//   bench_csv --export COLLECTION.zfk OUT.csv   every item of the collection to OUT.csv
//   bench_csv --import IN.csv COLLECTION.zfk OUT.zfk
//                                               the collection with IN.csv's items, as OUT.zfk
//   bench_csv --make N COLLECTION.zfk           a collection of N generated items to try them on
//   options of both: --delimiter , | ; | tab | auto   --encoding NAME   --fields key,key,...
// Exit 0 on success; otherwise the message on stderr and exit 1.

#include "benchstart.h"
#include "ccatmanagerdlg.h"
#include "ccsvexporter.h"
#include "ccsvimporter.h"
#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "cstorage.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>

namespace {

// Generates book collections, sends them through CSV and back, and times each step; exporting and
// importing are also offered as commands on real files. main separates the options from the other
// arguments and hands over to one command or, by default, to the timing. An import runs in two
// steps, prepare on the whole file's bytes and then commit into the collection. In the timed run
// the export comes first, because its output is what the import reads, and the category steps then
// change the original collection, not the imported copy.
QTextStream out(stdout);

void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

// Processor time of this process in ms: on a shared machine the wall time also holds the
// time other programs had the processor.
double processorMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Adds seconds and nanoseconds as milliseconds: 1 s and 500000000 ns give 1500. The clock
    // counts all threads of the process, so it can run ahead of the wall time.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Returns 1 so that a caller can report and leave with the exit code in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "bench_csv: %s\n", qPrintable(message));
    return 1;
}

const char *const kWords[] = {"the",   "shadow", "river", "winter", "glass",   "kingdom", "silent",
                              "garden", "stone", "night", "of",     "and",     "fire",    "letters",
                              "house", "journey", "north", "summer", "last",   "city",    "dream"};
const char *const kFirstNames[] = {"Anna", "Boris", "Clara", "David", "Elena", "Frank", "Greta", "Hugo",
                                   "Ines", "Jonas", "Karin", "Lukas", "Marta", "Nils", "Olga", "Paul",
                                   "Rosa", "Stefan", "Tilde", "Viktor", "Wanda", "Yusuf", "Zofia", "Emil"};
// One of these syllables is not ASCII, so authorName reads them with fromUtf8 where the other
// lists use fromLatin1.
const char *const kSyllables[] = {"Ber", "Cas", "Dahl", "Er", "Fon", "Gal", "Holm", "Is", "Jan", "Kol",
                                  "Lind", "Mor", "Nor", "Ost", "Pel", "Quin", "Ros", "Sand", "Tor", "Ul",
                                  "Vest", "Wick", "berg", "ström", "sen", "ton", "ley", "mann", "ard", "ini"};

// The author of a generated book: a catalogue has about one author for every book and a half to
// two, so the names are drawn from a pool of three for every four books (about 30,000 distinct
// names over 50,000 books, a fifth of them with a second author), some written last name
// first.
QString authorName(QRandomGenerator &random, int books)
{
    // For 50,000 books the number lies between 0 and 37499. qMax keeps the limit at 1 or more,
    // since one book gives 3 / 4 = 0.
    const quint32 pick = random.bounded(quint32(qMax(1, books * 3 / 4)));
    // The number drawn seeds a generator of its own, so the same number gives the same name,
    // written the same way, without storing a pool. The shared generator moves on by one draw,
    // whatever the name needs.
    QRandomGenerator name(pick);
    const QString first = QString::fromLatin1(kFirstNames[name.bounded(int(std::size(kFirstNames)))])
                          + (name.bounded(3) == 0 ? QStringLiteral(" %1.").arg(QChar('A' + name.bounded(26))) : QString());
    QString last;
    for (int s = 2 + name.bounded(2); s > 0; --s)
        last += QString::fromUtf8(kSyllables[name.bounded(int(std::size(kSyllables)))]);
    last[0] = last.at(0).toUpper();
    return name.bounded(4) == 0 ? last + QStringLiteral(", ") + first : first + QLatin1Char(' ') + last;
}

QString words(QRandomGenerator &random, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]);
    return list.join(QLatin1Char(' '));
}

template<typename T>
T &valueOf(CDataFile &file, CDataFile::slinedata *item, const char *key)
{
    // The cast is unchecked, so T has to match the field's type and the key has to exist.
    return *static_cast<T *>(item->values[file.findFieldByKey(QString::fromLatin1(key))]);
}

void fill(CDataFile &file, int count)
{
    CDefaultTemplate::build(&file, QStringLiteral("Bench"), QImage(), QString());
    QRandomGenerator random(42);
    const int subjects = file.fields[file.findFieldByKey(QStringLiteral("subj"))].values.size();
    for (int n = 0; n < count; ++n) {
        auto *item = new CDataFile::slinedata;
        file.initRecord(item);
        // Defaults first, then the generated values over them; fields not set here keep the
        // template's default.
        file.copyRecord(file.defaultRecord->values, item->values);
        valueOf<QString>(file, item, "title") = words(random, 2 + random.bounded(5));
        QStringList authors {authorName(random, count)};
        if (random.bounded(5) == 0)
            authors << authorName(random, count);
        valueOf<QStringList>(file, item, "authors") = authors;
        valueOf<QString>(file, item, "publ") = words(random, 2) + QStringLiteral(" Press");
        // Quotes, a comma and a line break in every plot make the exporter quote the field and the
        // importer read one row over two lines.
        valueOf<QString>(file, item, "plot") = words(random, 40 + random.bounded(40))
                                               + QStringLiteral("\n\"quoted\", line two");
        valueOf<QList<int>>(file, item, "subj") = QList<int> {random.bounded(subjects),
                                                              random.bounded(subjects)};
        valueOf<int>(file, item, "pages") = 80 + random.bounded(900);
        valueOf<int>(file, item, "rating") = random.bounded(6);
        // Runs from -100.00 to 4899.99, so negative prices pass through the CSV as well.
        valueOf<double>(file, item, "price") = random.bounded(500000) / 100.0 - 100.0;
        file.records.append(item);
    }
}

int loadFile(CDataFile &file, const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return -1;
    QDataStream stream(&source);
    const QFileInfo info(path);
    return file.load(stream, info.absolutePath() + QLatin1Char('/'), info.absoluteFilePath(), nullptr);
}

bool saveFile(CDataFile &file, const QString &path)
{
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&target);
    const QFileInfo info(path);
    file.save(stream, info.absolutePath() + QLatin1Char('/'), info.absoluteFilePath(), false, true);
    // QSaveFile writes to a temporary file and puts it in place on commit(). When the stream has
    // failed, commit() is not reached and an existing file at the path stays as it was.
    return stream.status() == QDataStream::Ok && target.commit();
}

// Holds the options as typed. delimiter stays empty when it is not given, because the default
// differs between export and import and is chosen by delimiterText.
struct Options
{
    QString delimiter;
    QString encoding = QStringLiteral("UTF-8");
    QStringList fields;
};

// Without an option an export gets a comma and an import gets Auto. The words tab and auto are
// accepted in any letter case; other text passes unchanged, so its length is the caller's to
// check.
QString delimiterText(const QString &option, bool import)
{
    if (option.isEmpty())
        return import ? QStringLiteral("Auto") : QStringLiteral(",");
    if (option.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\t");
    if (option.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Auto");
    return option;
}

// The cache folder lies inside scratch and is created here. Callers declare the QTemporaryDir
// before the storage, so that it is deleted after the storage is gone.
CStorage::settings storageFor(const QString &imageFolder, const QString &scratch)
{
    CStorage::settings settings;
    settings.imageFolder = imageFolder;
    settings.cacheFolder = scratch + QStringLiteral("/cache/");
    settings.tempFolder = scratch;
    QDir().mkpath(settings.cacheFolder);
    return settings;
}

int runExport(const QString &collection, const QString &csv, const Options &options)
{
    QTemporaryDir scratch;
    CStorage storage(nullptr, storageFor(QString(), scratch.path()));
    CDataFile file(&storage, nullptr);
    if (loadFile(file, collection) != 0 || file.isNull())
        return fail(QStringLiteral("cannot read the collection %1").arg(collection));
    CCsvExporter exporter(&file, &storage);
    exporter.codecName = options.encoding;
    const QString delimiter = delimiterText(options.delimiter, false);
    // An export needs one definite character, so auto, which arrives here as the four letters
    // Auto, is refused.
    if (delimiter.size() != 1)
        return fail(QStringLiteral("the delimiter must be one character"));
    exporter.delimiter = delimiter.at(0);
    exporter.fieldKeys = options.fields;
    // The exporter is given record indexes; listing 0 to size - 1 selects the whole collection.
    QList<int> records;
    for (int i = 0; i < file.records.size(); ++i)
        records << i;
    if (!exporter.write(csv, records))
        return fail(exporter.errorText);
    out << exporter.itemsWritten << " items written to " << csv << Qt::endl;
    return 0;
}

int runImport(const QString &csv, const QString &collection, const QString &target, const Options &options)
{
    QTemporaryDir scratch;
    QString targetPath = QFileInfo(target).absoluteFilePath();
    QString images = targetPath;
    // A target of /tmp/new.zfk gives the picture folder /tmp/new/ beside it.
    if (images.endsWith(QLatin1String(".zfk"), Qt::CaseInsensitive))
        images.chop(4);
    images += QLatin1Char('/');
    CStorage storage(nullptr, storageFor(QString(), scratch.path()));
    CDataFile file(&storage, nullptr);
    if (loadFile(file, collection) != 0 || file.isNull())
        return fail(QStringLiteral("cannot read the collection %1").arg(collection));
    QFile source(csv);
    if (!QFileInfo(csv).isFile() || !source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Can't open file! %1").arg(csv));
    // The pictures of the new items go to the new collection's own folder.
    QDir().mkpath(images);
    storage.storageSettings.imageFolder = images;
    CCsvImporter importer(&file, &storage);
    importer.codecName = options.encoding;
    importer.delimiter = delimiterText(options.delimiter, true);
    importer.fieldKeys = options.fields;
    importer.csvFolder = QFileInfo(csv).absolutePath() + QLatin1Char('/');
    // prepare() works on the whole file and reports its problems before anything is saved; on
    // failure the target is not written.
    if (!importer.prepare(source.readAll()))
        return fail(importer.errorText + QLatin1Char('\n') + importer.problems.join(QLatin1Char('\n')));
    // A picture left out is a notice on stderr and does not change the exit code.
    if (!importer.outsidePictures.isEmpty())
        std::fprintf(stderr, "bench_csv: %d picture(s) outside the file's folder left out\n",
                     int(importer.outsidePictures.size()));
    const int added = importer.commit();
    if (!saveFile(file, targetPath))
        return fail(QStringLiteral("cannot write %1").arg(targetPath));
    out << added << " items imported into " << target << Qt::endl;
    // By now the target has been saved, so unread pictures make the command exit with 1 although
    // the new collection exists.
    return importer.pictureFailures.isEmpty() ? 0 : fail(QStringLiteral("pictures not read: ")
                                                         + importer.pictureFailures.join(QLatin1String(", ")));
}

void timed(int count)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("bench.csv"));
    CDataFile file(nullptr, nullptr);
    fill(file, count);
    QList<int> records;
    for (int i = 0; i < count; ++i)
        records << i;

    QElapsedTimer clock;
    CCsvExporter exporter(&file, nullptr);
    clock.start();
    exporter.write(csv, records);
    figure(QStringLiteral("export %1 items").arg(count), clock.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    figure(QStringLiteral("export %1 items, file size").arg(count), QFileInfo(csv).size() / 1048576.0,
           QStringLiteral("MB"));

    // Built from the same template, so the exported columns have matching fields here.
    CDataFile copy(nullptr, nullptr);
    CDefaultTemplate::build(&copy, QStringLiteral("Copy"), QImage(), QString());
    QFile source(csv);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    // The file is already in memory and the peak is reset here, so the time leaves out the
    // reading, and a higher peak during the export is not reported as the import's.
    benchResetPeak();
    const qint64 before = benchStatusKb("VmRSS:");
    const double processorBefore = processorMs();
    clock.restart();
    {
        // The importer is destroyed at the end of this block, so its clean-up is timed and its
        // memory can be given back before the growth is read.
        CCsvImporter importer(&copy, nullptr);
        importer.csvFolder = dir.path() + QLatin1Char('/');
        if (!importer.prepare(bytes))
            out << "import failed: " << importer.errorText << Qt::endl;
        importer.commit();
    }
    figure(QStringLiteral("import %1 rows").arg(count), clock.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    figure(QStringLiteral("import %1 rows, processor time").arg(count), processorMs() - processorBefore,
           QStringLiteral("ms"));
    figure(QStringLiteral("import %1 rows, distinct authors").arg(count), copy.persons.size(), QString());
    // This is the absolute peak, with both collections in memory; the growth below is the level
    // after the import minus the level before it.
    figure(QStringLiteral("import %1 rows, peak resident").arg(count), benchStatusKb("VmHWM:") / 1024.0,
           QStringLiteral("MB"));
    figure(QStringLiteral("import %1 rows, resident growth").arg(count),
           (benchStatusKb("VmRSS:") - before) / 1024.0, QStringLiteral("MB"));

    CCatManagerDlg manager(&file, nullptr, nullptr);
    manager.selectField(file.findFieldByKey(QStringLiteral("subj")));
    // Row 1 is the second subject; the rename works on the field and value chosen here, so both
    // come before the call.
    manager.valueList->setCurrentRow(1);
    manager.nameEdit->setText(QStringLiteral("Renamed subject"));
    clock.restart();
    manager.OnReplaceSelCat();
    figure(QStringLiteral("category rename over %1 items").arg(count), clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));
    clock.restart();
    // Sorts the list as the rename left it; the argument true stands for Z-A.
    manager.OnAZSelCat(true);
    figure(QStringLiteral("category sort Z-A over %1 items").arg(count), clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));
    // The first value has a neighbour below it to change places with.
    manager.valueList->setCurrentRow(0);
    clock.restart();
    manager.OnDownSelCat();
    figure(QStringLiteral("category move down over %1 items").arg(count), clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchStart(argc, argv,
                    "bench_csv [--items N ...]\n"
                    "bench_csv --export COLLECTION.zfk OUT.csv [options]\n"
                    "bench_csv --import IN.csv COLLECTION.zfk OUT.zfk [options]\n"
                    "bench_csv --make N COLLECTION.zfk\n"
                    "options: --delimiter ,|;|tab|auto  --encoding NAME  --fields key,key,...\n"))
        return 0;
    // The category dialog is a widget and needs a QApplication; the commands run under the same
    // one.
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    Options options;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // An option takes the argument after it. One that stands last falls through to rest, where
        // the commands then find a wrong number of arguments and print their usage.
        if ((arg == QLatin1String("--delimiter") || arg == QLatin1String("--encoding")
             || arg == QLatin1String("--fields"))
            && i + 1 < args.size()) {
            const QString value = args.at(++i);
            if (arg == QLatin1String("--delimiter"))
                options.delimiter = value;
            else if (arg == QLatin1String("--encoding"))
                options.encoding = value;
            else
                options.fields = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            rest << arg;
        }
    }
    if (rest.value(0) == QLatin1String("--make")) {
        if (rest.size() != 3 || rest.at(1).toInt() < 0)
            return fail(QStringLiteral("usage: --make N COLLECTION.zfk"));
        CDataFile file(nullptr, nullptr);
        fill(file, rest.at(1).toInt());
        if (!saveFile(file, rest.at(2)))
            return fail(QStringLiteral("cannot write %1").arg(rest.at(2)));
        return 0;
    }
    if (rest.value(0) == QLatin1String("--export")) {
        if (rest.size() != 3)
            return fail(QStringLiteral("usage: --export COLLECTION.zfk OUT.csv"));
        return runExport(rest.at(1), rest.at(2), options);
    }
    if (rest.value(0) == QLatin1String("--import")) {
        if (rest.size() != 4)
            return fail(QStringLiteral("usage: --import IN.csv COLLECTION.zfk OUT.zfk"));
        return runImport(rest.at(1), rest.at(2), rest.at(3), options);
    }
    QList<int> sizes;
    for (int i = 0; i < rest.size(); ++i) {
        if (rest.at(i) == QLatin1String("--items")) {
            // Takes numbers until the first argument that is not above 0, so --items 100 200 gives
            // both sizes.
            while (i + 1 < rest.size() && rest.at(i + 1).toInt() > 0)
                sizes << rest.at(++i).toInt();
        }
    }
    // Also covers --items without a usable number.
    if (sizes.isEmpty())
        sizes = {10000, 50000};
    for (const int count : sizes)
        timed(count);
    return 0;
}
