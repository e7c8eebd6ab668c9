#pragma once

#include "cappsettings.h"
#include "cdatafile.h"
#include "cprogressdialog.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

// A settings object that owns a real theme built on the pictures staged beside the test.
inline std::unique_ptr<CAppSettings> makeDesignerSettings()
{
    static const bool installed = [] {
        CThemeResources::install();
        CProgressDialog::install();
        return true;
    }();
    Q_UNUSED(installed);
    return std::unique_ptr<CAppSettings>(new CAppSettings);
}

// A small book collection with a picture folder of its own: the fields a report offers, one
// that none offers, and two books.
struct DesignerCollection
{
    QTemporaryDir dir;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> file;

    enum Field { Title, Author, Isbn, Cover, Rating, Icon, Pages, Hidden, FieldCount };

    explicit DesignerCollection(CAppSettings *settings)
    {
        CStorage::settings storageSettings;
        storageSettings.imageFolder = dir.path() + QStringLiteral("/");
        storageSettings.cacheFolder = dir.path() + QStringLiteral("/cache/");
        storage.reset(new CStorage(nullptr, storageSettings));
        file.reset(new CDataFile(storage.get(), settings));
        SkCollectionBuilder build(file.get());
        build.emptyTemplate(QStringLiteral("Shelf"));
        const struct
        {
            int type;
            const char *key;
            const char *title;
        } fields[] = {{CDataFile::FT_STRING, "title", "Title"},
                      {CDataFile::FT_STRING, "author", "Author"},
                      {CDataFile::FT_STRING, "isbn", "ISBN"},
                      {CDataFile::FT_IMAGELIST, "images", "Cover"},
                      {CDataFile::FT_RATING, "rating", "Rating"},
                      {CDataFile::FT_ICON, "icon", "Icon"},
                      {CDataFile::FT_INTEGER, "pages", "Pages"},
                      {CDataFile::FT_NOEDITOR, "hidden", "Hidden"}};
        for (const auto &field : fields) {
            const int index = build.addField(field.type, QLatin1String(field.key));
            file->fields[index].title = QLatin1String(field.title);
        }
        addBook(build, "The Time Machine", "H. G. Wells", "9780141439976");
        addBook(build, "Moby-Dick", "Herman Melville", "9780142437247");
    }

    static void addBook(SkCollectionBuilder &build, const char *title, const char *author, const char *isbn)
    {
        CDataFile::slinedata *item = build.addItem();
        build.set(item, QStringLiteral("title"), QString::fromUtf8(title));
        build.set(item, QStringLiteral("author"), QString::fromUtf8(author));
        build.set(item, QStringLiteral("isbn"), QString::fromUtf8(isbn));
    }

    QString folder() const { return storage->storageSettings.imageFolder; }
};

// Pixels that stand out from the picture's most common colour.
inline int inkPixels(const QImage &image, int threshold)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            common = it.key();
        }
    }
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAbs(qGray(image.pixel(x, y)) - qGray(common)) > threshold;
    return ink;
}
