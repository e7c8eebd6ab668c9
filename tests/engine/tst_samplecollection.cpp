#include "cdatafile.h"
#include "cstorage.h"
#include "sampleclassics.h"
#include "sktestenv.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <iterator>
#include <memory>

// The sample collection that the build makes into the program's samples folder, read back
// through the engine as the program reads it.
class TestSampleCollection : public QObject
{
    Q_OBJECT
    QTemporaryDir cache;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> file;
    QString wrapper;

    int field(const char *key) const { return file->findFieldByKey(QLatin1String(key)); }
    QString text(const CDataFile::slinedata *item, const char *key) const
    {
        return *static_cast<const QString *>(item->values.at(field(key)));
    }

    const CPersonData *person(const QString &name) const
    {
        for (const CPersonData &p : file->persons) {
            if (p.firstName + QLatin1Char(' ') + p.lastName == name)
                return &p;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        wrapper = QStringLiteral(SK_SAMPLES_DIR "/") + SampleClassics::baseName
                  + QStringLiteral(".zfk");
        const QString path = wrapper + QLatin1Char('/') + SampleClassics::baseName
                             + QStringLiteral(".zfk");
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        CStorage::settings settings;
        // Previews go to a scratch folder, never into the shipped samples.
        settings.cacheFolder = cache.path() + QStringLiteral("/");
        storage.reset(new CStorage(nullptr, settings));
        file.reset(new CDataFile(storage.get(), nullptr));
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QDataStream stream(&in);
        QCOMPARE(file->load(stream, wrapper + QLatin1Char('/'), path, nullptr), 0);
    }

    // The collection holds every book of the table with its values, in the table's order.
    void itemsAndValues()
    {
        QCOMPARE(file->name, QString::fromUtf8(SampleClassics::collectionName));
        QVERIFY(!file->icon.isNull());
        QCOMPARE(file->fields.size(), 34);
        QCOMPARE(file->records.size(), int(std::size(SampleClassics::books)));
        QSet<quint64> uniqueIds;
        for (int i = 0; i < file->records.size(); ++i) {
            const SampleClassics::Book &book = SampleClassics::books[i];
            const CDataFile::slinedata *item = file->records.at(i);
            QCOMPARE(text(item, "title"), QString::fromUtf8(book.title));
            QCOMPARE(text(item, "publ"), QString::fromUtf8(book.publisher));
            QCOMPARE(text(item, "date"), QString::number(book.year));
            QCOMPARE(text(item, "id"), QString::fromUtf8(book.isbn));
            QVERIFY(!text(item, "plot").isEmpty());
            const auto &genres = *static_cast<const QList<int> *>(item->values.at(field("genre")));
            QStringList genreNames;
            for (int tag : genres)
                genreNames << file->fields.at(field("genre")).values.value(tag);
            QCOMPARE(genreNames.join(QLatin1Char('|')), QString::fromUtf8(book.genres));
            QVERIFY(item->uniqueId != 0);
            uniqueIds.insert(item->uniqueId);
        }
        QCOMPARE(uniqueIds.size(), file->records.size());
    }

    // Every author of every item is a person of the collection with its dates.
    void authorsArePersons()
    {
        QCOMPARE(file->persons.size(), int(std::size(SampleClassics::authors)));
        for (const CDataFile::slinedata *item : qAsConst(file->records)) {
            const auto &names = *static_cast<const QStringList *>(
                    item->values.at(field("authors")));
            QVERIFY(!names.isEmpty());
            for (const QString &name : names) {
                const CPersonData *p = person(name);
                QVERIFY2(p, qPrintable(name));
                QVERIFY(p->born > 0 && p->died > p->born);
                QCOMPARE(file->resolveAuthor(name), name);
            }
        }
        QCOMPARE(file->persons.size(), int(std::size(SampleClassics::authors)));
        QVERIFY(person(QString::fromUtf8("Charlotte Brontë")));
    }

    // Every item has one cover in the picture folder, named as the image store names pictures,
    // and the folder holds nothing else.
    void coversInPictureFolder()
    {
        const QString folder = wrapper + QLatin1Char('/') + SampleClassics::baseName
                               + QLatin1Char('/');
        QCOMPARE(storage->getImagePath(0, true), folder);
        QStringList expected;
        for (const CDataFile::slinedata *item : qAsConst(file->records)) {
            const auto &images = *static_cast<const CDataFile::ImageList *>(
                    item->values.at(field("images")));
            QCOMPARE(images.size(), 1);
            QCOMPARE(images.first().caption, QString::fromUtf8(SampleClassics::coverCaption));
            const QString path = storage->getImagePath(images.first().id);
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            QVERIFY(QFileInfo(path).fileName().contains(
                    QRegularExpression(QStringLiteral("^img[0-9a-f]{8}\\.jpg$"))));
            QCOMPARE(QImage(path).size(), QSize(400, 600));
            expected << QFileInfo(path).fileName();
        }
        QStringList present = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                     | QDir::Hidden);
        expected.sort();
        present.sort();
        QCOMPARE(present, expected);
        // The grid's thumbnails come from the same pictures.
        QVERIFY(!storage->getRecordPreviews(0).isEmpty());
        QVERIFY(!storage->getRecordPreviews(0).first()->isNull());
    }

    // The covers carry their titles: a cover with no lettering (no fonts at build time) would
    // show only the frame. All covers go into one sheet for review, the first at full size.
    void coversForReview()
    {
        const int columns = 5;
        const int rows = (file->records.size() + columns - 1) / columns;
        QImage sheet(columns * 160 + 10, rows * 240 + 10, QImage::Format_RGB32);
        sheet.fill(QColor(236, 236, 236));
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < file->records.size(); ++i) {
            const auto &images = *static_cast<const CDataFile::ImageList *>(
                    file->records.at(i)->values.at(field("images")));
            const QImage cover(storage->getImagePath(images.first().id));
            // Light lettering in the title area, against the cover's dark background.
            int letters = 0;
            for (int y = 80; y < 330; y += 2) {
                for (int x = 56; x < 344; x += 2)
                    letters += qGray(cover.pixel(x, y)) > 200;
            }
            QVERIFY2(letters > 150, SampleClassics::books[i].title);
            painter.drawImage(QRect(10 + (i % columns) * 160, 10 + (i / columns) * 240, 150, 225),
                              cover);
            if (i == 0)
                QVERIFY(cover.save(SkTest::outputPath(QStringLiteral("samples"))
                                   + QStringLiteral("/cover.png")));
        }
        painter.end();
        QVERIFY(sheet.save(SkTest::outputPath(QStringLiteral("samples"))
                           + QStringLiteral("/covers.png")));
    }
};

SK_TEST_MAIN_CORE(TestSampleCollection)
#include "tst_samplecollection.moc"
