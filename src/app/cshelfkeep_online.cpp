// Commands of the online lookup: adding an item found on the web and refreshing the selected
// items from a source.
#include "caddlg.h"
#include "caddlgwin.h"
#include "cbookupdatedlg.h"
#include "cbookupdatedlgwin.h"
#include "ccategorylist.h"
#include "cdatagrid.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cshelfkeep.h"
#include "parserhtml.h"

namespace {

// The lookup engine reads result and item pages through the page reader of the web engine.
void installPageReader()
{
    static const bool installed = [] {
        ParserHtml::install();
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

CDataFile::slinedata *CShelfkeep::itemFromWeb()
{
    installPageReader();
    auto *window = new CAddDlgWin(dataFile, settings, this);
    window->exec();
    CDataFile::slinedata *item = window->content->newItem;
    const int result = window->content->resultCode;
    window->content->newItem = nullptr;
    delete window;
    if (result < 0 || result == 10 || !item) {
        if (item) {
            dataFile->clearRecord(item->values);
            delete item;
        }
        return nullptr;
    }
    return item;
}

void CShelfkeep::OnBookUpdater()
{
    if (dataFile->isNull())
        return;
    installPageReader();
    suspendAutoSave();
    auto *window = new CBookUpdateDlgWin(dataFile, settings, listWidget->grid, storage, this);
    window->exec();
    resumeAutoSave();
    if (window->content->updateRan == 1) {
        refillGrid(true);
        if (listWidget->cardView->isVisible())
            OnThumb();
        categoryList->setDataFile(dataFile);
        updateControlStatus(false);
        showCurrentItem();
    }
    delete window;
}
