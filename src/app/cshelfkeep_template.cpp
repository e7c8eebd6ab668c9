#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccategorylist.h"
#include "cformuladlgwin.h"
#include "cformulawidget.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cstatuswidget.h"
#include "ctmpleditor.h"
#include "ctmpleditorwin.h"

#include <QDir>
#include <QScopeGuard>

// The template editor command, and the formula editor behind the item editor's Formula fields.

namespace {

// The item editor's Formula fields open the formula editor; the editor library cannot reach
// it by itself, so the program hands it over when it starts.
const bool formulaEditorInstalled = [] {
    CFormulaWidget::setFormulaEditor(&CFormulaDlgWin::editItemFormula);
    return true;
}();

} // namespace

void CShelfkeep::OnEditTemplate()
{
    OnEditTemplate(false);
}

void CShelfkeep::OnEditTemplate(bool)
{
    Q_UNUSED(formulaEditorInstalled);
    if (!dataFile->isNull()) {
        const QString text = translate(langTable, QStringLiteral("Are You sure?"))
                             + QStringLiteral("\r\n")
                             + translate(langTable, QStringLiteral("Do You want to change template?"))
                             + QStringLiteral("\r\n")
                             + translate(langTable,
                                         QStringLiteral("Make sure you have reserve copy of your DB."))
                             + QStringLiteral("\r\n")
                             + translate(langTable,
                                         QStringLiteral("Your data in modified fields will be "
                                                        "permanently ERASED!"));
        if (CInfoDlgWin::question(translate(langTable, QStringLiteral("Question")), text, settings,
                                  this)
            != 0)
            return;
    }
    suspendAutoSave();
    const auto finish = qScopeGuard([this] {
        resumeAutoSave();
        selectFirsItem();
        fastEditCheck();
    });

    int result = -1;
    {
        CTmplEditorWin window(dataFile, settings, this);
        CTmplEditor *editor = window.content;
        const QDir images(settings ? settings->imagesFolder : QString());
        const char *const names[3] = {"Main", "Item details", "Add On"};
        const char *const pictures[3] = {"grp1.png", "grp2.png", "grp3.png"};
        for (int i = 0; i < 3; ++i) {
            CDataFile::spage entry;
            entry.name = QString::fromLatin1(names[i]);
            entry.icon = QIcon(images.filePath(QString::fromLatin1(pictures[i])));
            editor->iconPalette.append(entry);
        }
        editor->pageFlags << 1 << 0 << 0;
        editor->fixedKeys << QString() << QStringLiteral("title") << QStringLiteral("images")
                          << QStringLiteral("id") << QStringLiteral("authors");
        editor->updateLists();
        window.exec();
        result = editor->result;
    }
    if (result != 0)
        return;

    if (statusWidget)
        statusWidget->showMessage(translate(langTable, QStringLiteral("Template updated")));
    // The collection is written with its new template and read back, so that everything built
    // from the fields is made anew. When the file cannot be written the applied template stays
    // in memory, marked for saving, rather than being replaced by the old file.
    if (writeCollection(false))
        loadCollection(true);
    else
        dataFile->modified = true;
    if (statusWidget)
        statusWidget->postMessage(translate(langTable, QStringLiteral("Loading database..."))
                                  + translate(langTable, QStringLiteral("done")));
    rebuildItemEditor();
    if (categoryList)
        categoryList->setDataFile(dataFile);
    refillGrid(true);
    if (listWidget && listWidget->cardView && listWidget->cardView->isVisible())
        OnThumb();
    if (preview) {
        preview->showWelcome();
        dataFile->shownRecord = -1;
        preview->setItem(dataFile, nullptr);
    }
    dataFile->convertLayouts(true);
    if (preview)
        preview->slotStatsRefresh();
    if (!CDataFile::getLayouts(dataFile, dataFile->layouts)) {
        dataFile->makeDefaultLayout();
        dataFile->convertLayouts(true);
        CDataFile::getLayouts(dataFile, dataFile->layouts);
    }
    if (preview)
        preview->fillTemplateMenu();
    slotSubSortingList();
    updateControlStatus(false);
}
