#pragma once

#include "cappsettings.h"
#include "cprogressdialog.h"
#include "cthemeresources.h"
#include "ctmpleditor.h"
#include "ctmpleditorwin.h"
#include "skcollectionbuilder.h"

#include <QApplication>

#include <memory>

// A settings object with the real theme, built on the pictures staged beside the test.
inline std::unique_ptr<CAppSettings> makeTemplateSettings()
{
    static const bool installed = [] {
        CThemeResources::install();
        CProgressDialog::install();
        return true;
    }();
    Q_UNUSED(installed);
    return std::unique_ptr<CAppSettings>(new CAppSettings);
}

// The standard book template with a few items, as the template editor gets it.
inline void fillBookCollection(CDataFile &file, int items = 5)
{
    SkCollectionBuilder b(&file);
    b.defaultTemplate();
    for (int i = 0; i < items; ++i) {
        CDataFile::slinedata *item = b.addItem();
        b.set(item, QStringLiteral("title"), QStringLiteral("Book %1").arg(i));
        b.set(item, QStringLiteral("pages"), 100 + i);
        b.set(item, QStringLiteral("price"), 9.5 + i);
    }
}

// The editor window with the presets the Edit Template command gives it.
inline std::unique_ptr<CTmplEditorWin> openTemplateEditor(CDataFile *file, CAppSettings *settings)
{
    std::unique_ptr<CTmplEditorWin> win(new CTmplEditorWin(file, settings, nullptr));
    CTmplEditor *editor = win->content;
    const char *const names[3] = {"Main", "Item details", "Add On"};
    const char *const pictures[3] = {"grp1.png", "grp2.png", "grp3.png"};
    for (int i = 0; i < 3; ++i) {
        CDataFile::spage entry;
        entry.name = QString::fromLatin1(names[i]);
        entry.icon = QIcon(settings->imagesFolder + QString::fromLatin1(pictures[i]));
        editor->iconPalette.append(entry);
    }
    editor->pageFlags << 1 << 0 << 0;
    editor->fixedKeys << QString() << QStringLiteral("title") << QStringLiteral("images")
                      << QStringLiteral("id") << QStringLiteral("authors");
    editor->updateLists();
    return win;
}
