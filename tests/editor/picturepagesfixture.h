/*
 * Builds an item editor on a small collection and a real image store, for tests that add pictures
 * to an item. The constructor works upwards from folder and settings through store and collection
 * to the window, since each later part is given pointers to earlier ones. Tests then act on dlg
 * and item and check the result with storedFiles().
 */
#pragma once

#include "cappsettings.h"
#include "cdatafile.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "cimagemanager.h"
#include "cstorage.h"
#include "editortestsettings.h"
#include "skcollectionbuilder.h"

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include <memory>

// An item editor for a one-page template whose third field is an Image List (the list that
// pictures from the web and the camera go to), with an image store in a temporary folder and
// one item loaded: title "Dune", code "0441013597".
struct PicturePagesFixture
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> file;
    std::unique_ptr<CEntryDlgWin> window;
    CEntryDlg *dlg = nullptr;
    CDataFile::slinedata *item = nullptr;

    // With imageListAtTwo false the third field is plain text, which gives an editor for a
    // template without an Image List.
    explicit PicturePagesFixture(int theme = 0, bool imageListAtTwo = true)
    {
        dir.reset(new QTemporaryDir);
        settings = makeEditorSettings();
        if (settings->theme)
            settings->theme->setTheme(theme);
        CStorage::settings s;
        s.imageFolder = dir->path() + QStringLiteral("/books/");
        s.cacheFolder = dir->path() + QStringLiteral("/cache/");
        storage.reset(new CStorage(nullptr, s));
        file.reset(new CDataFile(storage.get(), settings.get()));
        SkCollectionBuilder b(file.get());
        b.emptyTemplate();
        CDataFile::spage page;
        page.name = QStringLiteral("Main");
        file->pages.append(page);
        place(b.addField(CDataFile::FT_STRING, QStringLiteral("title")), 1, 1, 40);
        place(b.addField(CDataFile::FT_STRING, QStringLiteral("id")), 1, 6, 40);
        place(b.addField(imageListAtTwo ? CDataFile::FT_IMAGELIST : CDataFile::FT_TEXT,
                         QStringLiteral("images")),
              1, 11, 60);
        item = b.addItem();
        b.set(item, QStringLiteral("title"), QStringLiteral("Dune"));
        b.set(item, QStringLiteral("id"), QStringLiteral("0441013597"));
        window.reset(new CEntryDlgWin(nullptr, storage.get(), settings.get()));
        dlg = window->content;
        dlg->updateLayout(file.get());
        dlg->updateLayout(file.get(), item, false, 0, false, true);
    }

    // Takes down users before what they use. The temporary folder goes last, with the members,
    // when the store no longer exists.
    ~PicturePagesFixture()
    {
        window.reset();
        file.reset();
        storage.reset();
        settings.reset();
    }

    // Packs two numbers into one value, the row or height above the low eight bits and the column
    // or width within them. For the third field at row 11, width 60, the second cell is (13 << 8)
    // | 1 = 3329 and its size (16 << 8) | 60 = 4156. It starts two rows down because the first
    // cell is two high.
    void place(int f, int page, int row, int width)
    {
        file->fields[f].page = page;
        file->fields[f].title = file->fields[f].key;
        file->fields[f].cells[0] = (row << 8) | 1;
        file->fields[f].cellSizes[0] = (2 << 8) | 30;
        file->fields[f].cells[1] = ((row + 2) << 8) | 1;
        file->fields[f].cellSizes[1] = ((f == 2 ? 16 : 3) << 8) | width;
    }

    // Picture files in the image store.
    int storedFiles() const
    {
        return QDir(storage->storageSettings.imageFolder).entryList(QDir::Files).size();
    }

    // Counts from the end: 1 is the last page, and with five pages 2 selects row 3.
    void showPage(int fromEnd)
    {
        dlg->pageList->setCurrentRow(dlg->pageWidgets.size() - fromEnd);
    }
};
