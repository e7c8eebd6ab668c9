/*
 * Builds a small book collection in a temporary folder and fills a table widget from it. The
 * constructor does all the work in order: folders, image store, data file, fields, items, and last
 * the grid, which reads the finished fields and records. Tests then use the public members
 * directly, with the field indexes kept as integers. Whoever changes the records afterwards calls
 * fillGrid() again to bring the grid up to date.
 */
#pragma once

#include "cappsettings.h"
#include "cardfixtures.h"
#include "cdatafile.h"
#include "cstorage.h"
#include "skcollectionbuilder.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

// Fixtures of the output tests: a collection of books with covers in a real image store, and
// a grid showing it as the main window's grid does (item id on each row's first cell, field
// index on each header).
struct OutputFixture
{
    // Members are destroyed in reverse order, so the data file goes before the storage it was
    // given, and the folder on disk goes last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> data;
    QTableWidget grid;

    // Field indexes, -1 until the constructor has added the fields.
    int title = -1;
    int notes = -1;
    int rating = -1;
    int thumb = -1;
    int images = -1;
    int tags = -1;

    // The number is padded to two digits so that titles sort in item order up to 99: 3 gives "Book
    // 03 Persuasion", 12 gives "Book 12 Ubik 2".
    static QString bookTitle(int n) { return QStringLiteral("Book %1 %2").arg(n, 2, 10, QLatin1Char('0')).arg(CardFixture::title(n)); }

    OutputFixture(CAppSettings *settings, int count)
        : dir(new QTemporaryDir)
    {
        CStorage::settings s;
        s.imageFolder = dir->path() + QStringLiteral("/store/");
        s.cacheFolder = dir->path() + QStringLiteral("/cache/");
        QDir().mkpath(s.imageFolder);
        QDir().mkpath(s.cacheFolder);
        storage.reset(new CStorage(nullptr, s));
        data.reset(new CDataFile(storage.get(), settings));
        data->folder = dir->path();
        data->fileName = QStringLiteral("books.zfk");
        SkCollectionBuilder b(data.get());
        // The name holds & and angle brackets, which HTML or XML output has to escape.
        b.emptyTemplate(QStringLiteral("Shelf & <Friends>"));
        title = b.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        notes = b.addField(CDataFile::FT_TEXT, QStringLiteral("notes"));
        rating = b.addField(CDataFile::FT_RATING, QStringLiteral("rating"));
        thumb = b.addField(CDataFile::FT_ICON, QStringLiteral("thumb"));
        images = b.addField(CDataFile::FT_IMAGELIST, QStringLiteral("images"));
        tags = b.addField(CDataFile::FT_TAGS, QStringLiteral("tags"),
                          {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
        data->fields[title].title = QStringLiteral("Title");
        data->fields[notes].title = QStringLiteral("Notes");
        data->fields[rating].title = QStringLiteral("Rating");
        data->fields[thumb].title = QStringLiteral("Cover");
        data->fields[images].title = QStringLiteral("Images");
        data->fields[tags].title = QStringLiteral("Tags");
        data->noImage = CardFixture::cover(99, QStringLiteral("none"), 60, 90);
        for (int i = 0; i < count; ++i) {
            CDataFile::slinedata *item = b.addItem();
            // Ids start at 100, so an id cannot be mistaken for a row number in a small
            // collection.
            item->itemId = 100 + i;
            b.set(item, QStringLiteral("title"), bookTitle(i));
            b.set(item, QStringLiteral("notes"), QStringLiteral("Notes of book %1").arg(i));
            b.set(item, QStringLiteral("rating"), i % 4);
            b.set(item, QStringLiteral("tags"), QVariantList {0, 2});
            // Every third item has no cover: with six items, 2 and 5 go without, so both cases
            // occur.
            if (i % 3 != 2) {
                const CImageItem image = storage->addImage(CardFixture::cover(i, CardFixture::title(i)), QStringLiteral("Cover %1").arg(i));
                SkCollectionBuilder::value<CDataFile::ImageList>(item, images) = {image};
                storage->loadPreviews(i, {image}, true, false);
            }
        }
        fillGrid();
    }

    // Title, rating (as stars), cover and notes, one row per item in item order.
    void fillGrid()
    {
        const QList<int> columns = {title, rating, thumb, notes};
        // clear() drops cells and headers but keeps the table's size, so the counts are set anew
        // for each fill.
        grid.clear();
        grid.setColumnCount(columns.size());
        grid.setRowCount(data->records.size());
        for (int c = 0; c < columns.size(); ++c) {
            auto *header = new QTableWidgetItem(data->fields.at(columns.at(c)).title);
            // Column and field index differ: column 2 shows the cover, whose field was added
            // fourth.
            header->setData(Qt::UserRole, columns.at(c));
            grid.setHorizontalHeaderItem(c, header);
        }
        for (int r = 0; r < data->records.size(); ++r) {
            CDataFile::slinedata *item = data->records.at(r);
            for (int c = 0; c < columns.size(); ++c) {
                const int f = columns.at(c);
                // The cover cell gets no text. The table takes ownership of each item once it is
                // set.
                auto *cell = new QTableWidgetItem(f == thumb ? QString() : data->getValueText(item->values, f, false));
                if (c == 0)
                    cell->setData(Qt::UserRole, item->itemId);
                grid.setItem(r, c, cell);
            }
        }
    }
};
