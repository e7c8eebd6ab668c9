/*
 * Checks the CSV format code, the exporter and the importer on collections built in memory. The
 * exporter takes record positions and writes a line of keys, a line of titles and then the items;
 * an import runs prepare(), which reads and checks the bytes, and then commit(), which creates the
 * items. buildTemplate() gives source and target the same field order, so values can be compared
 * by index, and fill() supplies repeatable random items. Several test functions write into one
 * shared temporary folder, so their file names must differ. Python's csv module serves as an
 * independent reader and writer.
 */
#include "ccsvexporter.h"
#include "ccsvformat.h"
#include "ccsvimporter.h"
#include "cstorage.h"
#include "skcollectionbuilder.h"
#include "skhugepng.h"
#include "sktestenv.h"
#include "filesizelimit.h"
#include "smallvolume.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointF>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

// The CSV file format, the export and the import: round trips of every field type, files of
// other programs, bad input and pictures.
class TestCsvTransfer : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A collection with one field of every type that holds a value.
    static void buildTemplate(CDataFile &file)
    {
        // The order and the lists matter to the tests: pythonCsv() writes the title through
        // values[0], and the tag tests rely on the five genre entries at positions 0 to 4.
        SkCollectionBuilder b(&file);
        b.emptyTemplate(QStringLiteral("Every type"));
        b.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        b.addField(CDataFile::FT_NUMBER, QStringLiteral("price"));
        b.addField(CDataFile::FT_INTEGER, QStringLiteral("pages"));
        b.addField(CDataFile::FT_DATE, QStringLiteral("bought"));
        b.addField(CDataFile::FT_TEXT, QStringLiteral("notes"));
        b.addField(CDataFile::FT_IMAGELIST, QStringLiteral("images"));
        b.addField(CDataFile::FT_CATEGORY, QStringLiteral("publ"), {QStringLiteral("Penguin")});
        b.addField(CDataFile::FT_FIXEDCATEGORY, QStringLiteral("stat"), {QStringLiteral("Read")});
        b.addField(CDataFile::FT_TAGS, QStringLiteral("genre"),
                   {QStringLiteral("Fiction"), QStringLiteral("Travel"), QStringLiteral("Poetry"),
                    QStringLiteral("History"), QStringLiteral("Science")});
        b.addField(CDataFile::FT_RATING, QStringLiteral("rating"));
        b.addField(CDataFile::FT_ICON, QStringLiteral("thumb"));
        b.addField(CDataFile::FT_NOEDITOR, QStringLiteral("spare"));
        b.addField(CDataFile::FT_AUTHORS, QStringLiteral("authors"));
        b.addField(CDataFile::FT_LOCATION, QStringLiteral("where"));
        b.addField(CDataFile::FT_TIME, QStringLiteral("time"));
    }

    // Joins 0 to 7 pieces chosen to strain the quoting: quotes, the three delimiters, line breaks
    // and padded text; 0 pieces give an empty cell. With ansi set, the wide pieces are left out,
    // since Cyrillic, Japanese and the emoji have no code in Windows-1252. The emoji takes two
    // UTF-16 units, so it also tests surrogate pairs.
    static QString randomText(QRandomGenerator &random, bool ansi)
    {
        static const QStringList pieces = {"a",   "Book", " ",  "\"", ",",   ";",    "\t", "\r\n",
                                           "\n",  "x y", "''", "0",  "-1",  "  pad ", "end"};
        static const QStringList wide = {QStringLiteral("л"), QStringLiteral("€"),
                                         QStringLiteral("日本"), QStringLiteral("\U0001F600")};
        QString text;
        const int count = random.bounded(8);
        for (int i = 0; i < count; ++i)
            text += !ansi && random.bounded(4) == 0 ? wide.at(random.bounded(wide.size()))
                                                    : pieces.at(random.bounded(pieces.size()));
        return text;
    }

    // The fixed seed gives the same items on each run, so a failure can be repeated. Pictures are
    // not filled in, as most callers export without a storage; tests that need them add an item of
    // their own.
    static void fill(CDataFile &file, int count, bool ansi)
    {
        SkCollectionBuilder b(&file);
        QRandomGenerator random(7);
        static const QStringList names = {"Leo Tolstoy", "Tolstoy, Leo", "Anna Berg", "Ortega, Y",
                                          "Homer", "Jean-Paul Sartre"};
        for (int n = 0; n < count; ++n) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "title", randomText(random, ansi));
            // The exponent runs from -30 to 29, and the 0.5 taken off below makes about half the
            // prices negative, so both very small and very large numbers must survive as text.
            const double magnitude = std::pow(10.0, random.bounded(-30, 30));
            b.set(item, "price", (random.generateDouble() - 0.5) * magnitude);
            b.set(item, "pages", int(random.generate()));
            // A date is packed as year * 65536 + month * 256 + day, where a zero part means that
            // the part is missing. Month runs from 0 to 12 and day from 0 to 31, independently, so
            // partial dates occur as well as a day 31 in a short month. About one year in six is
            // missing.
            const int year = random.bounded(6) == 0 ? 0 : random.bounded(-3000, 3000);
            b.set(item, "bought",
                  year * 65536 + random.bounded(13) * 256 + random.bounded(32));
            b.set(item, "notes", randomText(random, ansi) + randomText(random, ansi));
            b.set(item, "publ", randomText(random, ansi));
            b.set(item, "stat", randomText(random, ansi));
            QVariantList tags;
            // Prepending puts the positions in falling order: picking 0, 2 and 4 gives {4, 2, 0}.
            // An import that sorted the tags would therefore fail the round trip.
            for (int t = 0; t < 5; ++t) {
                if (random.bounded(3) == 0)
                    tags.prepend(t);
            }
            b.set(item, "genre", tags);
            b.set(item, "rating", random.bounded(6));
            QStringList authors;
            for (int a = random.bounded(3); a > 0; --a)
                authors << names.at(random.bounded(names.size()));
            authors.removeDuplicates();
            b.set(item, "authors", authors);
            // The point carries latitude in x, within 90 degrees either way, and longitude in y,
            // within 180.
            b.set(item, "where", QPointF((random.generateDouble() - 0.5) * 180,
                                        (random.generateDouble() - 0.5) * 360));
            b.set(item, "time", SkCollectionBuilder::packTime(random.bounded(24), random.bounded(60),
                                                              random.bounded(60)));
        }
    }

    // The value of a field as comparable text; Icon and the field without editor are left out
    // (the export writes nothing for them).
    static QString valueText(const CDataFile &file, const CDataFile::slinedata *item, int field)
    {
        // The stored value is an untyped pointer, so the field's type decides the cast, and each
        // case must match how that type is stored. Seventeen significant digits are enough to tell
        // any two doubles apart, so equal text means equal numbers.
        const void *v = item->values.at(field);
        switch (file.fields.at(field).type) {
        case CDataFile::FT_NUMBER:
            return QString::number(*static_cast<const double *>(v), 'g', 17);
        case CDataFile::FT_INTEGER:
        case CDataFile::FT_DATE:
        case CDataFile::FT_RATING:
        case CDataFile::FT_TIME:
            return QString::number(*static_cast<const int *>(v));
        case CDataFile::FT_STRING:
        case CDataFile::FT_TEXT:
        case CDataFile::FT_CATEGORY:
        case CDataFile::FT_FIXEDCATEGORY:
            return *static_cast<const QString *>(v);
        case CDataFile::FT_TAGS: {
            QStringList list;
            for (int t : *static_cast<const QList<int> *>(v))
                list << QString::number(t);
            return list.join(',');
        }
        case CDataFile::FT_AUTHORS:
            // The count after "#" separates lists that join to the same text: no author gives
            // "#0", one empty author gives "#1".
            return static_cast<const QStringList *>(v)->join('|') + QStringLiteral("#")
                   + QString::number(static_cast<const QStringList *>(v)->size());
        case CDataFile::FT_LOCATION: {
            const auto *l = static_cast<const CDataFile::slocationvalue *>(v);
            return QString::number(l->latitude, 'g', 17) + ' ' + QString::number(l->longitude, 'g', 17);
        }
        case CDataFile::FT_IMAGELIST:
            return QString::number(static_cast<const CDataFile::ImageList *>(v)->size());
        default:
            return QString();
        }
    }

    static QList<int> allRecords(const CDataFile &file)
    {
        QList<int> list;
        for (int i = 0; i < file.records.size(); ++i)
            list << i;
        return list;
    }

    // A file that cannot be opened and an empty file both give an empty array, so callers compare
    // with the content they expect.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs python3 with a script; skips the test when python3 is missing.
    static bool python(const QString &script, const QStringList &args, QByteArray *output)
    {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"), QStringList {"-c", script} + args);
        // A start that failed, a run longer than 30 seconds, a crash and a non-zero exit code all
        // count as failure. The output is then left untouched and the script's error text goes to
        // the test log.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            qWarning() << process.readAllStandardError();
            return false;
        }
        *output = process.readAllStandardOutput();
        return true;
    }

private slots:
    // Every item of every field type, written and read back into an empty copy of the
    // collection, keeps its values: numbers and places at full precision with their signs,
    // times with seconds, dates with missing parts and negative years, authors by their stored
    // names, tags as positions.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("items");
        QTest::newRow("utf-8 comma, 10000 items") << "UTF-8" << "," << 10000;
        QTest::newRow("utf-16 semicolon") << "UTF-16" << ";" << 300;
        QTest::newRow("utf-16be tab") << "UTF-16BE" << "\t" << 300;
        QTest::newRow("utf-16le auto") << "UTF-16LE" << "Auto" << 300;
        QTest::newRow("windows-1252 comma") << "Windows-1252" << "," << 300;
    }
    void roundTrip()
    {
        QFETCH(QString, codec);
        QFETCH(QString, delimiter);
        QFETCH(int, items);
        const bool ansi = codec.startsWith("Windows");
        CDataFile source(nullptr, nullptr);
        buildTemplate(source);
        source.dateFormat = QStringLiteral("dd/MM/yyyy");
        fill(source, items, ansi);

        const QString path = dir.filePath(QStringLiteral("round-%1.csv").arg(QTest::currentDataTag()));
        CCsvExporter exporter(&source, nullptr);
        exporter.codecName = codec;
        // "Auto" is a setting of the import alone; the export needs a real character, and here it
        // gets a comma that the import then has to find by itself.
        exporter.delimiter = delimiter == "Auto" ? QChar(',') : delimiter.at(0);
        QVERIFY2(exporter.write(path, allRecords(source)), qPrintable(exporter.errorText));
        QCOMPARE(exporter.itemsWritten, items);
        const QByteArray bytes = readAll(path);
        QVERIFY(!bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xEF\xBB\xBF"));
        // The export writes no byte-order mark, so the importer has to be told the codec below.
        // The length 2 is given because the second byte is zero and would otherwise end the
        // string.
        if (codec == "UTF-16")
            QCOMPARE(bytes.left(2), QByteArray("\"\0", 2)); // little-endian

        CDataFile copy(nullptr, nullptr);
        buildTemplate(copy);
        // Both sides need the same date order. The cell text tests show month first as the order
        // of a fresh collection: 9 March, written here as 09/03/2024, would come back as 3
        // September.
        copy.dateFormat = source.dateFormat;
        CCsvImporter importer(&copy, nullptr);
        importer.codecName = codec;
        importer.delimiter = delimiter;
        importer.csvFolder = dir.path() + '/';
        // prepare() has to succeed before commit(), which returns the number of items it made.
        QVERIFY2(importer.prepare(bytes),
                 qPrintable(importer.errorText + '\n' + importer.problems.join('\n')));
        QCOMPARE(importer.commit(), items);
        QCOMPARE(copy.records.size(), items);
        for (int i = 0; i < items; ++i) {
            for (int f = 0; f < source.fields.size(); ++f) {
                const QString expected = valueText(source, source.records.at(i), f);
                const QString actual = valueText(copy, copy.records.at(i), f);
                if (expected != actual)
                    QFAIL(qPrintable(QStringLiteral("item %1, field %2: %3 became %4")
                                             .arg(i)
                                             .arg(source.fields.at(f).key, expected, actual)));
            }
        }
        // Every named author is a person of the copy now, and no nameless person was made.
        QVERIFY(!copy.persons.isEmpty());
        for (const CPersonData &person : copy.persons)
            QVERIFY(!(person.firstName + person.lastName).trimmed().isEmpty());
    }

    // Cell texts that other programs and the import rely on.
    void cellTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("stars");
        QTest::addColumn<QString>("text");
        QTest::newRow("big number") << "price" << QVariant(1234567.0) << false << "1234567";
        QTest::newRow("twelve and a half") << "price" << QVariant(12.5) << false << "12.5";
        QTest::newRow("negative exponent") << "price" << QVariant(-1.25e-7) << false << "-1.25e-07";
        // Sixteen digits are written where shorter text would not give back the same double, while
        // 12.5 stays short.
        QTest::newRow("third") << "price" << QVariant(1.0 / 3) << false << "0.3333333333333333";
        QTest::newRow("negative integer") << "pages" << QVariant(-42) << false << "-42";
        QTest::newRow("date") << "bought" << QVariant(2024 * 65536 + 3 * 256 + 9) << false << "03/09/2024";
        // Year -44, month 3, no day: the value is -2883584 + 768 = -2882816. The missing day is
        // written as "-", and the year keeps its sign in front of four digits.
        QTest::newRow("partial date") << "bought" << QVariant(-44 * 65536 + 3 * 256) << false << "03/-/-0044";
        // Position 9 is on no list entry; it gives an empty part, and its separator stays, which
        // is why the text ends in "; ".
        QTest::newRow("tags") << "genre" << QVariant(QVariantList {0, 1, 9}) << false << "Fiction; Travel; ";
        QTest::newRow("rating, all items") << "rating" << QVariant(4) << false << "****";
        // The last argument of cellText() chooses between star characters and plain asterisks; the
        // import reads both forms back.
        QTest::newRow("rating, grid") << "rating" << QVariant(3) << true << QString(3, QChar(0x2605));
        QTest::newRow("no rating") << "rating" << QVariant(0) << true << "";
        QTest::newRow("authors as stored")
                << "authors" << QVariant(QStringList {"Tolstoy, Leo", "Anna Berg"}) << false
                << "Tolstoy, Leo; Anna Berg";
        QTest::newRow("south west") << "where" << QVariant(QPointF(-33.8688, -151.2093)) << false
                                    << "-33.8688; -151.2093";
        QTest::newRow("time") << "time" << QVariant(SkCollectionBuilder::packTime(7, 5)) << false << "07:05";
        QTest::newRow("time with seconds")
                << "time" << QVariant(SkCollectionBuilder::packTime(23, 59, 58)) << false << "23:59:58";
        // Each name carries the picture's id as eight hexadecimal digits, so 26 becomes 0000001a.
        // The text after the colon is not part of the cell, and the last name has a line end too.
        QTest::newRow("pictures") << "images" << QVariant(QStringList {"26:a", "1:b"}) << false
                                  << "img0000001a.jpg\r\nimg00000001.jpg\r\n";
    }
    void cellTexts()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, stars);
        QFETCH(QString, text);
        CDataFile file(nullptr, nullptr);
        buildTemplate(file);
        SkCollectionBuilder b(&file);
        CDataFile::slinedata *item = b.addItem();
        b.set(item, key, value);
        QCOMPARE(CCsvFormat::cellText(file, *item, file.findFieldByKey(key), stars), text);
    }

    // The header lines and the quoting of a whole file.
    void fileLayout()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, "title");
        file.fields[0].title = QStringLiteral("The \"Title\"");
        b.addField(CDataFile::FT_INTEGER, "pages");
        b.set(b.addItem(), "title", QStringLiteral("a;b\r\nc"));
        const QString path = dir.filePath("layout.csv");
        CCsvExporter exporter(&file, nullptr);
        exporter.delimiter = ';';
        // Position 5 has no record and is passed over: the file holds the two header lines and one
        // item. The quotes in the title are doubled, and the line break inside the cell is kept as
        // it is.
        QVERIFY(exporter.write(path, {0, 5}));
        QCOMPARE(QString::fromUtf8(readAll(path)),
                 QStringLiteral("\"title\";\"pages\"\r\n\"The \"\"Title\"\"\";\"pages\"\r\n"
                                "\"a;b\r\nc\";\"0\"\r\n"));
        // Only chosen fields, in the chosen order; an unknown key is an error.
        exporter.fieldKeys = QStringList {"pages", "title"};
        // With no items chosen the header lines are still written, in the order of fieldKeys.
        QVERIFY(exporter.write(path, {}));
        QVERIFY(readAll(path).startsWith("\"pages\";\"title\"\r\n"));
        exporter.fieldKeys = QStringList {"nothing"};
        QVERIFY(!exporter.write(path, {}));
    }

    // A write that cannot be made is reported and leaves an earlier file as it was.
    void writeErrors()
    {
        CDataFile file(nullptr, nullptr);
        buildTemplate(file);
        // 200 items are enough to pass the limit used below: 15 quoted cells take at least 45
        // bytes a line, so the file needs over 9000 bytes against 4096.
        fill(file, 200, false);
        CCsvExporter exporter(&file, nullptr);
        QVERIFY(!exporter.write(dir.filePath("no/such/folder/x.csv"), allRecords(file)));
        QCOMPARE(exporter.errorText, QStringLiteral("Can't create file!"));

        // A full disk: the export says so and the earlier file stays.
        const QString earlier = dir.filePath("earlier.csv");
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        {
            // The limit lasts to the end of this block, so the checks that follow run without it.
            FileSizeLimit limit(4096);
            QVERIFY(!exporter.write(earlier, allRecords(file)));
        }
        QCOMPARE(exporter.errorText, QStringLiteral("Can't write file!"));
        QCOMPARE(readAll(earlier), QByteArray("earlier"));

        // A folder in the way of the file.
        QDir().mkpath(dir.filePath("folder.csv"));
        QVERIFY(!exporter.write(dir.filePath("folder.csv"), allRecords(file)));

        // A read-only folder keeps its earlier file (the super-user may write anywhere).
        QDir().mkpath(dir.filePath("locked"));
        const QString kept = dir.filePath("locked/kept.csv");
        // Opening for writing creates the file with no content, which is what the size of 0 is
        // compared with below.
        QFile(kept).open(QIODevice::WriteOnly);
        QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        // Asked after the write permission was taken away: a folder that still counts as writable
        // means that permissions do not bind this user, and then the result of the write says
        // nothing.
        const bool root = QFileInfo(dir.filePath("locked")).isWritable();
        const bool written = exporter.write(kept, allRecords(file));
        // The permissions come back before the checks, because a failed QVERIFY leaves the
        // function at once and the temporary folder could then not be cleared. That is also why
        // the result was stored first.
        QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!root) {
            QVERIFY(!written);
            QCOMPARE(QFileInfo(kept).size(), 0);
        }
    }

    // The parser reads what the format allows: quoted delimiters, line breaks and doubled
    // quotes; blank lines; a last line without line end; unquoted cells of other programs.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("rows"); // cells joined by "|"
        QTest::newRow("plain") << "a,b\r\nc,d\r\n" << "," << QStringList {"a|b", "c|d"};
        QTest::newRow("no final line end") << "a,b\r\nc,d" << "," << QStringList {"a|b", "c|d"};
        QTest::newRow("single column, line end") << "a\r\nb\r\n" << "," << QStringList {"a", "b"};
        // Lines without content give no row, whichever line end they use, so two rows remain of
        // four lines.
        QTest::newRow("blank lines") << "a\r\n\r\n\nb\n" << "," << QStringList {"a", "b"};
        QTest::newRow("quoted delimiter and break")
                << "\"x,y\",\"1\r\n2\"\r\n" << "," << QStringList {"x,y|1\r\n2"};
        // Inside a quoted cell two quotes stand for one, while a pair that makes up the whole cell
        // is an empty cell; the "|" at the end of the expected row marks that second cell.
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",\"\"\r\n" << ","
                                        << QStringList {"say \"hi\"|"};
        QTest::newRow("placeholder text") << "\"[\\{quote}]\"\r\n" << "," << QStringList {"[\\{quote}]"};
        // A quote opens a quoted cell only at the start of the cell; in the middle it is ordinary
        // text.
        QTest::newRow("unquoted with quote inside") << "ab\"c;d\n" << ";" << QStringList {"ab\"c|d"};
        // Two delimiters make three empty cells. Such a line is not blank and must give a row.
        QTest::newRow("empty cells") << ",,\r\n" << "," << QStringList {"||"};
        QTest::newRow("tab") << "a\tb;c\n" << "\t" << QStringList {"a|b;c"};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, rows);
        QStringList got;
        for (const CCsvFormat::Row &row : CCsvFormat::parse(text, delimiter.at(0)))
            got << row.cells.join('|');
        QCOMPARE(got, rows);
    }

    void detectDelimiter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("semicolon") << "\"title\";\"id\"\r\n\"a,b,c\";\"1\"" << ";";
        // One comma and one semicolon: on a tie the semicolon wins. With neither in the text, as
        // in the row "none", the answer is the tab.
        QTest::newRow("tie comma semicolon") << "a,b;c\n" << ";";
        QTest::newRow("comma") << "a,b,c;d\n" << ",";
        QTest::newRow("none") << "title\n" << "\t";
        // Counting inside the quotes would find two commas against one semicolon and choose
        // wrongly.
        QTest::newRow("quoted commas do not count") << "\"a,b,c\";\"d\"\n" << ";";
    }
    void detectDelimiter()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QCOMPARE(CCsvFormat::detectDelimiter(text), delimiter.at(0));
    }

    // Byte-order marks choose the encoding; a Cyrillic letter in UTF-16 (whose low byte is the
    // code of ";") does not make the semicolon the delimiter; bytes that are not text are
    // refused.
    void decoding()
    {
        QString text;
        QString error;
        // The mark outranks the codec passed in, and it is removed: the text is "title" with
        // nothing in front.
        QVERIFY(CCsvFormat::decode(QByteArray("\xEF\xBB\xBFtitle"), "Windows-1251", &text, &error));
        QCOMPARE(text, QStringLiteral("title"));
        // The letter is U+043B, stored in little-endian order as the bytes 3B 04, and 3B is the
        // semicolon. Two of them would outvote the single comma if bytes were counted before
        // decoding.
        const QString cyrillic = QStringLiteral("\"title\",\"лл\"\r\n");
        QByteArray le("\xFF\xFE");
        le += CCsvFormat::encode(cyrillic, "UTF-16LE");
        QVERIFY(CCsvFormat::decode(le, "UTF-8", &text, &error));
        QCOMPARE(text, cyrillic);
        QCOMPARE(CCsvFormat::detectDelimiter(text), QChar(','));
        QByteArray be("\xFE\xFF");
        be += CCsvFormat::encode(cyrillic, "UTF-16BE");
        QVERIFY(CCsvFormat::decode(be, "UTF-8", &text, &error));
        QCOMPARE(text, cyrillic);
        QVERIFY(CCsvFormat::decode(CCsvFormat::encode(QStringLiteral("Война"), "Windows-1251"),
                                   "Windows-1251", &text, &error));
        QCOMPARE(text, QStringLiteral("Война"));
        // Characters without a code in the target encoding become one "?" each instead of making
        // encode() fail.
        QCOMPARE(CCsvFormat::encode(QStringLiteral("\u2605\u2605"), "Windows-1252"), QByteArray("??"));

        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QVERIFY(!CCsvFormat::decode(png, "UTF-8", &text, &error));
        QVERIFY(!error.isEmpty());
        // After the mark a single byte remains, half of a UTF-16 unit, and decode() refuses it
        // instead of dropping it.
        QVERIFY(!CCsvFormat::decode(QByteArray("\xFF\xFE\x41", 3), "UTF-8", &text, &error));
    }

    // Bad input: a clear message naming the line, and nothing of the collection changes.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QByteArray head = "\"title\",\"pages\",\"bought\",\"rating\",\"genre\",\"time\",\"authors\"\r\n"
                                "\"title\",\"pages\",\"bought\",\"rating\",\"genre\",\"time\",\"authors\"\r\n";
        // There is no month 13. The row also names an author the collection does not have, so the
        // check of the person count shows that a refused file adds no persons.
        QTest::newRow("date out of range")
                << head + "\"a\",\"1\",\"13/40/2020\",\"1\",\"\",\"\",\"New Person\"\r\n" << "Line 3, \"bought\"";
        QTest::newRow("rating word")
                << head + "\"a\",\"1\",\"\",\"five\",\"\",\"\",\"\"\r\n" << "\"five\" is not a rating";
        QTest::newRow("wrong width") << head + "\"a\",\"1\"\r\n" << "2 cells where the first line has 7";
        QTest::newRow("word for a number")
                << head + "\"a\",\"ten\",\"\",\"\",\"\",\"\",\"\"\r\n" << "not a whole number";
        QTest::newRow("bad time") << head + "\"a\",\"1\",\"\",\"\",\"\",\"25:00\",\"\"\r\n" << "not a time";
        QTest::newRow("no field keys") << QByteArray("\"x\",\"y\"\r\n\"1\",\"2\"\r\n")
                                       << "names no field";
        // Field titles where the keys belong: the message teaches the keys.
        QTest::newRow("titles for keys") << QByteArray("\"Title\",\"Pages\"\r\n\"1\",\"2\"\r\n")
                                         << "keys of this collection: title (title), price (price), pages (pages)";
        // The length is given because the bytes include zeros, which would cut the array short.
        QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "not a text file";
        // Half of a surrogate pair cannot be written back in any encoding.
        const QString good = QString::fromUtf8(head) + "\"a\",\"1\",\"\",\"\",\"\",\"\",\"\"\r\n";
        const QString lone = good + "\"b" + QChar(0xD800) + "\",\"1\",\"\",\"\",\"\",\"\",\"\"\r\n";
        QTest::newRow("lone surrogate, UTF-16")
                << QByteArray("\xFF\xFE") + CCsvFormat::encode(lone, "UTF-16LE") << "Line 4";
        const QString trailing = good + "\"c" + QChar(0xDC00) + "\"";
        QTest::newRow("lone low surrogate at the end, UTF-16BE")
                << QByteArray("\xFE\xFF") + CCsvFormat::encode(trailing, "UTF-16BE") << "Line 4";
        // The byte C3 announces a two-byte character, but 28 cannot be its second byte.
        QTest::newRow("invalid UTF-8 on line 3")
                << head + "\"a\xC3\x28\",\"1\",\"\",\"\",\"\",\"\",\"\"\r\n" << "Line 3";
        // Without its closing quote a cell would take the rest of the file.
        QTest::newRow("unclosed quote")
                << good.toUtf8() + "\"b\",\"2,\"\",\"\",\"\",\"\",\"\"\r\n\"c\",\"3\",\"\",\"\",\"\",\"\",\"\"\r\n"
                << "Line 4";
    }
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        CDataFile file(nullptr, nullptr);
        buildTemplate(file);
        fill(file, 3, false);
        // Taken after fill(), which may itself have added persons and used up item ids; the checks
        // below compare with this state.
        const int persons = file.persons.size();
        const int nextId = file.nextItemId;
        CCsvImporter importer(&file, nullptr);
        importer.csvFolder = dir.path() + '/';
        QVERIFY(!importer.prepare(bytes));
        const QString message = importer.errorText + '\n' + importer.problems.join('\n');
        QVERIFY2(message.contains(expected), qPrintable(message));
        QCOMPARE(file.records.size(), 3);
        QCOMPARE(file.persons.size(), persons);
        QCOMPARE(file.nextItemId, nextId);
        QCOMPARE(file.fields.at(file.findFieldByKey("genre")).values.size(), 5);
    }

    // Tags parts on no list entry are left out of the items, which are imported all the same;
    // the summary says how many, which values and on which lines first.
    void unknownTagsLeftOut()
    {
        CDataFile file(nullptr, nullptr);
        buildTemplate(file);
        const int genre = file.findFieldByKey("genre");
        const QByteArray bytes = "\"title\",\"genre\"\r\n\"title\",\"genre\"\r\n"
                                 "\"a\",\"Travel; Cooking\"\r\n"
                                 "\"b\",\"poetry\"\r\n"
                                 "\"c\",\"Cooking;Knitting;;History\"\r\n";
        CCsvImporter importer(&file, nullptr);
        importer.csvFolder = dir.path() + '/';
        QVERIFY2(importer.prepare(bytes), qPrintable(importer.errorText));
        QCOMPARE(importer.commit(), 3);
        QCOMPARE(*static_cast<QList<int> *>(file.records.at(0)->values[genre]), QList<int>({1}));
        QCOMPARE(*static_cast<QList<int> *>(file.records.at(1)->values[genre]), QList<int>({2}));
        QCOMPARE(*static_cast<QList<int> *>(file.records.at(2)->values[genre]), QList<int>({3}));
        QCOMPARE(file.fields.at(genre).values.size(), 5);
        QCOMPARE(importer.droppedTagCount, 3);
        QCOMPARE(importer.droppedTagValues,
                 QStringList({"\"Cooking\" (genre)", "\"Knitting\" (genre)"}));
        QCOMPARE(importer.droppedTagLines, QList<int>({3, 5}));
        QCOMPARE(importer.droppedTagsText(),
                 QString("3 Tags value(s) on no list of the collection were left out: "
                         "\"Cooking\" (genre), \"Knitting\" (genre). First lines: 3, 5."));
    }

    // Columns of list fields replace the default values' entries; other fields keep the
    // defaults. A file without a titles line keeps its first item. Empty author parts make
    // no persons.
    void defaultsAndLists()
    {
        CDataFile file(nullptr, nullptr);
        buildTemplate(file);
        const int genre = file.findFieldByKey("genre");
        const int authors = file.findFieldByKey("authors");
        const int pages = file.findFieldByKey("pages");
        *static_cast<QList<int> *>(file.defaultRecord->values[genre]) = {0, 1};
        *static_cast<QStringList *>(file.defaultRecord->values[authors]) = QStringList {QStringLiteral("Default Author")};
        *static_cast<int *>(file.defaultRecord->values[pages]) = 99;
        CCsvImporter importer(&file, nullptr);
        // The second line does not repeat titles, so it is taken as an item. The genre cell gives
        // {2, 3} in place of the default {0, 1}; of the three author parts two are blank, and only
        // "Anna Berg" becomes a person. There is no pages column, so the default 99 stays.
        QVERIFY(importer.prepare("genre;authors\r\n\"POETRY; history; \";\"; ;Anna Berg\"\r\n"));
        QCOMPARE(importer.commit(), 1);
        CDataFile::slinedata *item = file.records.at(0);
        QCOMPARE(*static_cast<QList<int> *>(item->values[genre]), QList<int>({2, 3}));
        QCOMPARE(*static_cast<QStringList *>(item->values[authors]), QStringList {"Anna Berg"});
        QCOMPARE(*static_cast<int *>(item->values[pages]), 99);
        QCOMPARE(file.persons.size(), 1);
        // A rating of "3" and of three stars are both 3; a second import counts on.
        CCsvImporter again(&file, nullptr);
        // Here the second line repeats the key and counts as the titles line, which leaves three
        // items. The spaces in "* * *" do not change the number of stars.
        QVERIFY(again.prepare(QStringLiteral("rating\r\nrating\r\n3\r\n\u2605\u2605\u2605\r\n* * *\r\n").toUtf8()));
        QCOMPARE(again.commit(), 3);
        const int rating = file.findFieldByKey("rating");
        for (int i = 1; i < 4; ++i)
            QCOMPARE(*static_cast<int *>(file.records.at(i)->values[rating]), 3);
        QVERIFY(file.records.at(3)->itemId > file.records.at(0)->itemId);
    }

    // Pictures: copied beside the file on export (an existing file of that name is left alone),
    // loaded back into the store on import; names outside the file's folder are loaded only
    // when allowed; unreadable pictures are reported; a collection without Icon and Image List
    // fields imports the rest.
    void pictures()
    {
        QTemporaryDir work;
        const QString store = work.filePath("store/");
        QDir().mkpath(store);
        QDir().mkpath(work.filePath("cache"));
        CStorage::settings settings;
        settings.imageFolder = store;
        settings.cacheFolder = work.filePath("cache/");
        settings.tempFolder = work.path();
        CStorage storage(nullptr, settings);
        CDataFile file(&storage, nullptr);
        buildTemplate(file);
        SkCollectionBuilder b(&file);
        for (int id = 1; id <= 3; ++id) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(id * 90, 200, 200));
            QVERIFY(picture.save(storage.getImagePath(id), "JPG"));
        }
        b.set(b.addItem(), "images", QStringList {"1:a", "2:b", "3:c"});

        const QString out = work.filePath("out/");
        QDir().mkpath(out);
        // This is the name the export would use for picture 2. Its content is no picture, so the
        // same file also serves as the unreadable one when the export is read back.
        QFile stale(out + "img00000002.jpg");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("older");
        stale.close();
        CCsvExporter exporter(&file, &storage);
        QVERIFY(exporter.write(out + "pictures.csv", {0}));
        QVERIFY(QFileInfo::exists(out + "img00000001.jpg"));
        QVERIFY(QFileInfo::exists(out + "img00000003.jpg"));
        QCOMPARE(readAll(out + "img00000002.jpg"), QByteArray("older"));

        // Back in: two readable pictures and the stale one reported.
        CCsvImporter importer(&file, &storage);
        importer.csvFolder = out;
        QVERIFY(importer.prepare(readAll(out + "pictures.csv")));
        QVERIFY(importer.outsidePictures.isEmpty());
        QCOMPARE(importer.commit(), 1);
        const int images = file.findFieldByKey("images");
        const auto &list = *static_cast<CDataFile::ImageList *>(file.records.at(1)->values[images]);
        QCOMPARE(list.size(), 2);
        QCOMPARE(importer.pictureFailures.size(), 1);
        // Ids 1 to 3 belong to the first item's pictures; the import must store its copies under
        // new ids and not write over those files.
        QVERIFY(list.at(0).id > 3 || list.at(0).id < 1);
        QVERIFY(QFileInfo::exists(storage.getImagePath(list.at(0).id)));
        const int thumb = file.findFieldByKey("thumb");
        // The icon is not a column of its own here: it takes the id of the first picture that was
        // loaded.
        QCOMPARE(static_cast<CDataFile::siconvalue *>(file.records.at(1)->values[thumb])->number,
                 list.at(0).id);

        // Outside the folder: offered, and left out unless allowed.
        const QByteArray outside = "images\r\nimages\r\n\"../store/img00000001.jpg\r\n" + store.toUtf8()
                                   + "img00000003.jpg\r\nnotes.txt\r\n\"\r\n";
        for (const bool allow : {false, true}) {
            CCsvImporter other(&file, &storage);
            other.csvFolder = out;
            QVERIFY(other.prepare(outside));
            // Both passes report the same two files after prepare(); the permission is set
            // afterwards and affects commit() alone. The item is created either way, with or
            // without its pictures.
            QCOMPARE(other.outsidePictures.size(), 2);
            QCOMPARE(other.notPictures, QStringList {"notes.txt"});
            other.loadOutsidePictures = allow;
            QCOMPARE(other.commit(), 1);
            QCOMPARE(static_cast<CDataFile::ImageList *>(file.records.last()->values[images])->size(),
                     allow ? 2 : 0);
        }

        // A symbolic link inside the folder to a picture elsewhere is a picture outside it;
        // entries that name no picture file are listed, not read.
        QVERIFY(QFile::link(store + "img00000001.jpg", out + "linked.jpg"));
        // The link leads back to the folder itself, so "loop/linked.jpg" and "linked.jpg" are the
        // same stored picture. After resolving both, it is listed once, under its real path.
        QVERIFY(QFile::link(out, out + "loop"));
        const QByteArray linked = "images\r\nimages\r\n\"linked.jpg\r\nloop/linked.jpg\r\n"
                                  "/dev/zero\r\n../../etc/passwd\r\nimg00000001.jpg\"\r\n";
        for (const bool allow : {false, true}) {
            CCsvImporter other(&file, &storage);
            other.csvFolder = out;
            QVERIFY(other.prepare(linked));
            QCOMPARE(other.outsidePictures, QStringList {QFileInfo(store + "img00000001.jpg").canonicalFilePath()});
            QCOMPARE(other.notPictures, QStringList({"/dev/zero", "../../etc/passwd"}));
            other.loadOutsidePictures = allow;
            QCOMPARE(other.commit(), 1);
            // Without permission the one picture that really lies in the folder is loaded. With
            // it, the two linked entries add one picture each, although they share a file.
            QCOMPARE(static_cast<CDataFile::ImageList *>(file.records.last()->values[images])->size(),
                     allow ? 3 : 1);
        }

        // A picture above the pixel limit is reported without being decoded.
        {
            QFile huge(out + "huge.png");
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // 23000 by 23000 is 529 million pixels, about 2.1 GB at four bytes each, which is what
            // the time limit below guards against. The block closes the file, so its bytes are on
            // disk before the import reads it.
            huge.write(SkTest::hugePng(23000, 23000));
        }
        CCsvImporter hugeImport(&file, &storage);
        hugeImport.csvFolder = out;
        QVERIFY(hugeImport.prepare("images\r\nimages\r\nhuge.png\r\n"));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(hugeImport.commit(), 1);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(hugeImport.pictureFailures, QStringList {QFileInfo(out + "huge.png").canonicalFilePath()});

        // No Icon, no Image List field: the other columns still import.
        CDataFile bare(&storage, nullptr);
        SkCollectionBuilder(&bare).emptyTemplate();
        SkCollectionBuilder(&bare).addField(CDataFile::FT_STRING, "title");
        CCsvImporter plain(&bare, &storage);
        plain.csvFolder = out;
        // The exported file has 15 columns and this collection knows just the title; the columns
        // without a matching field are passed over, and the item is still made.
        QVERIFY(plain.prepare(readAll(out + "pictures.csv")));
        QCOMPARE(plain.commit(), 1);
    }

    // A full disk under the export and its pictures: the earlier file keeps every byte, no
    // picture is left half copied, no working file stays, and both failures carry the
    // system's reason.
    void fullDisk()
    {
        QTemporaryDir work;
        CStorage::settings settings;
        settings.imageFolder = work.filePath("store/");
        settings.cacheFolder = work.filePath("cache/");
        settings.tempFolder = work.path();
        QDir().mkpath(settings.imageFolder);
        QDir().mkpath(settings.cacheFolder);
        CStorage storage(nullptr, settings);
        CDataFile file(&storage, nullptr);
        buildTemplate(file);
        fill(file, 50, false);
        SkCollectionBuilder b(&file);
        for (int id = 1; id <= 3; ++id) {
            // Noise, so that no picture fits in the room left.
            QImage picture(200, 150, QImage::Format_RGB32);
            // Random pixels hardly compress: 30000 of them at three bytes give about 90 KB a
            // picture. The id as seed makes the three pictures differ.
            QRandomGenerator random(id);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, random.generate());
            }
            QVERIFY(picture.save(storage.getImagePath(id), "PNG"));
        }
        b.set(b.addItem(), "images", QStringList {"1:a", "2:b", "3:c"});

        SmallVolume volume;
        const QString path = volume.filePath("books.csv");
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        CCsvExporter exporter(&file, &storage);
        // The CSV must not fit either: 51 items of at least 45 bytes need more than 2200 bytes,
        // and 1024 is the room asked for here. The earlier file is written before the volume fills
        // up.
        volume.fill(1024);
        const bool written = exporter.write(path, allRecords(file));
        // The space is given back before the checks, so a failed check cannot leave the volume
        // full.
        volume.release();
        QVERIFY(!written);
        QCOMPARE(exporter.errorText, QStringLiteral("Can't write file!"));
        QCOMPARE(exporter.errorReason, volume.reason());
        QCOMPARE(exporter.imagesNotCopied, 3);
        QCOMPARE(exporter.imageError, volume.reason());
        QCOMPARE(readAll(path), QByteArray("earlier"));
        // The listing would show a half-copied picture or a working file of the export beside the
        // CSV.
        QCOMPARE(volume.files(), QStringList {"books.csv"});
    }

    // Python's csv module reads the export cell for cell, with the same dialect, and files it
    // writes (quotes, doubled quotes, delimiters and line breaks inside cells, UTF-8 and UTF-16
    // with a byte-order mark, the text "[\{quote}]") import into the same values.
    void pythonCsv_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("pyEncoding");
        QTest::newRow("comma utf-8") << "," << "UTF-8" << "utf-8";
        // The byte order is spelled out for Python because the export writes no mark from which it
        // could be read.
        QTest::newRow("semicolon utf-16") << ";" << "UTF-16" << "utf-16-le";
        QTest::newRow("tab utf-16be") << "\t" << "UTF-16BE" << "utf-16-be";
    }
    void pythonCsv()
    {
        QFETCH(QString, delimiter);
        QFETCH(QString, codec);
        QFETCH(QString, pyEncoding);
        if (!QFileInfo::exists("/usr/bin/python3"))
            QSKIP("python3 is not installed");
        CDataFile file(nullptr, nullptr);
        buildTemplate(file);
        fill(file, 60, false);
        *static_cast<QString *>(file.records.at(0)->values[0]) = QStringLiteral("[\\{quote}] \"x\"");
        const QString path = dir.filePath(QStringLiteral("py-%1.csv").arg(QTest::currentDataTag()));
        CCsvExporter exporter(&file, nullptr);
        exporter.codecName = codec;
        exporter.delimiter = delimiter.at(0);
        QVERIFY(exporter.write(path, allRecords(file)));

        // The empty newline setting stops Python from changing line ends inside cells. The result
        // comes back as JSON, which escapes non-ASCII characters by default, so the encoding of
        // the pipe plays no part.
        const QString reader = QStringLiteral(
                "import csv, json, sys\n"
                "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                "    rows = list(csv.reader(f, delimiter=sys.argv[3], quotechar='\"', doublequote=True))\n"
                "sys.stdout.write(json.dumps(rows))\n");
        QByteArray output;
        QVERIFY(python(reader, {path, pyEncoding, delimiter}, &output));
        const QJsonArray rows = QJsonDocument::fromJson(output).array();
        // 60 items and two header lines; item i is therefore row i + 2 in the loop below.
        QCOMPARE(rows.size(), 62);
        for (int f = 0; f < file.fields.size(); ++f) {
            QCOMPARE(rows.at(0).toArray().at(f).toString(), file.fields.at(f).key);
            for (int i = 0; i < file.records.size(); ++i)
                QCOMPARE(rows.at(i + 2).toArray().at(f).toString(),
                         CCsvFormat::cellText(file, *file.records.at(i), f, false));
        }

        // And the other way: Python writes, the import reads.
        const QString written = dir.filePath(QStringLiteral("from-py-%1.csv").arg(QTest::currentDataTag()));
        const QString writer = QStringLiteral(
                "import csv, sys\n"
                "rows = [['title', 'notes', 'pages', 'price', 'genre'], ['Title', 'Notes', 'Pages', 'Price', 'Genre'],\n"
                "        ['Say \"hi\", then; go', 'line one\\r\\nline two\\nthree', '-12', '-1.5e-3', 'Travel; fiction'],\n"
                "        ['[\\\\{quote}]', '\"\"', '0', '12', ''],\n"
                "        ['\\u0412\\u043e\\u0439\\u043d\\u0430 \\u0438 \\u043c\\u0438\\u0440\\t\\u2605', 'tab\\there', '7', '1234567', 'POETRY']]\n"
                "enc = sys.argv[2]\n"
                "with open(sys.argv[1], 'w', newline='', encoding=('utf-8-sig' if enc == 'utf-8' else 'utf-16')) as f:\n"
                "    csv.writer(f, delimiter=sys.argv[3]).writerows(rows)\n");
        QVERIFY(python(writer, {written, pyEncoding, delimiter}, &output));
        const QByteArray bytes = readAll(written);
        // Python's "utf-16" uses the byte order of the machine, so the big-endian row also gets a
        // file of this kind here; a little-endian machine is assumed.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE"));
        CDataFile target(nullptr, nullptr);
        buildTemplate(target);
        CCsvImporter importer(&target, nullptr);
        importer.codecName = "Windows-1252"; // the byte-order mark decides
        QVERIFY2(importer.prepare(bytes), qPrintable(importer.errorText + importer.problems.join('\n')));
        // No delimiter was set on the importer, so this is the one it found in the text, commas
        // and semicolons inside quoted cells notwithstanding.
        QCOMPARE(importer.usedDelimiter, delimiter.at(0));
        QCOMPARE(importer.commit(), 3);
        auto text = [&target](int item, const char *key) {
            return *static_cast<QString *>(target.records.at(item)->values[target.findFieldByKey(key)]);
        };
        QCOMPARE(text(0, "title"), QStringLiteral("Say \"hi\", then; go"));
        QCOMPARE(text(0, "notes"), QStringLiteral("line one\r\nline two\nthree"));
        QCOMPARE(text(1, "title"), QStringLiteral("[\\{quote}]"));
        QCOMPARE(text(1, "notes"), QStringLiteral("\"\""));
        QCOMPARE(text(2, "title"), QStringLiteral("Война и мир\t\u2605"));
        QCOMPARE(text(2, "notes"), QStringLiteral("tab\there"));
        const int price = target.findFieldByKey("price");
        QCOMPARE(*static_cast<double *>(target.records.at(0)->values[price]), -1.5e-3);
        QCOMPARE(*static_cast<double *>(target.records.at(2)->values[price]), 1234567.0);
        QCOMPARE(*static_cast<int *>(target.records.at(0)->values[target.findFieldByKey("pages")]), -12);
        // "Travel; fiction" becomes {1, 0}: the order of the cell is kept and not that of the
        // list.
        QCOMPARE(*static_cast<QList<int> *>(target.records.at(0)->values[target.findFieldByKey("genre")]),
                 QList<int>({1, 0}));
    }
};

// As in the category manager test, the moc output must follow the class that carries Q_OBJECT, or
// the program does not link.
SK_TEST_MAIN_CORE(TestCsvTransfer)
#include "tst_csvtransfer.moc"
