#include "cshelfkeep.h"

// Commands whose work arrives with later parts of the program. Until then each does nothing,
// so that the ribbon and the menus can already be wired to them.

// The online template gallery.
void CShelfkeep::OnLoadTemplate() { }
void CShelfkeep::onSelectItem(int) { }
void CShelfkeep::OnDelItem() { }
void CShelfkeep::OnEditItem() { }
void CShelfkeep::OnEditItems() { }
void CShelfkeep::OnCopyItem() { }
void CShelfkeep::OnMoveLeft(bool) { }
void CShelfkeep::OnMoveLeft() { }
void CShelfkeep::OnMoveRight() { }
void CShelfkeep::OnUpdateCellData(CDataFile::slinedata *) { }
quint64 CShelfkeep::OnGenerateStaticID(int)
{
    return 0;
}
void CShelfkeep::OnChectDBToUStaticID() { }
void CShelfkeep::OnChangeStructure(bool) { }
void CShelfkeep::OnChangeStructure() { }
void CShelfkeep::OnEditTemplate(bool) { }
void CShelfkeep::OnEditTemplate() { }
void CShelfkeep::OnShowUserFiles() { }
void CShelfkeep::OnDataDefValues() { }
void CShelfkeep::OnLayoutManager() { }
void CShelfkeep::OnCurSettings() { }
void CShelfkeep::OnRefreshAll() { }
void CShelfkeep::OnLayoutSettings() { }
void CShelfkeep::OnAuthorsMgr() { }
void CShelfkeep::OnFieldCalculator() { }
void CShelfkeep::OnShowFormulaEditor() { }
void CShelfkeep::OnCalcSelectedItemsStat(bool) { }
void CShelfkeep::OnCalcSelectedItemsStat() { }
void CShelfkeep::OnCalcVisibleItemsStat() { }
void CShelfkeep::OnExportCSV() { }
void CShelfkeep::OnImportCSV() { }
void CShelfkeep::OnExportCSVSel(bool) { }
void CShelfkeep::OnExportCSVSel() { }
void CShelfkeep::OnExportCSVVisible() { }
void CShelfkeep::onForcedUpdate() { }
void CShelfkeep::onUpdate() { }
void CShelfkeep::onUpdateAddOns() { }
void CShelfkeep::slotRepFinPars(QNetworkReply *) { }
void CShelfkeep::slotLoadParsersList(QNetworkReply *) { }
void CShelfkeep::slotLoadItemTemplates(QNetworkReply *) { }
void CShelfkeep::OnBookUpdater() { }
void CShelfkeep::OnLookAmazon() { }
void CShelfkeep::OnLookEBay(QString) { }
void CShelfkeep::OnLookEBayCom() { }
void CShelfkeep::OnLookEBayCoUk() { }
void CShelfkeep::OnLookEBayFr() { }
void CShelfkeep::OnLookEBayDe() { }
void CShelfkeep::OnLookEBayEs() { }
void CShelfkeep::OnLookEBayIt() { }
void CShelfkeep::OnLookDelcampe() { }
void CShelfkeep::replyFinished(QNetworkReply *) { }
void CShelfkeep::slotDownloadDataClose() { }
void CShelfkeep::OnUpdateTemplatesSet() { }
void CShelfkeep::OnTemplateSelected() { }
void CShelfkeep::OnPopupTemplates() { }
void CShelfkeep::OnDownloadUpdate() { }
void CShelfkeep::OnPrintItem() { }
void CShelfkeep::OnSavePDFItem() { }
void CShelfkeep::OnSaveHTMLItem() { }
void CShelfkeep::OnPrintPreview() { }
void CShelfkeep::OnReport() { }
void CShelfkeep::OnTACT() { }
void CShelfkeep::OnGenFullPDFReport() { }
void CShelfkeep::OnGFPDFLoadFinished(bool) { }
void CShelfkeep::printPreview(QPrinter *) { }
void CShelfkeep::printReportPreview(QPrinter *) { }
void CShelfkeep::slotOnContentList(int) { }
void CShelfkeep::slotOnContentList() { }
void CShelfkeep::slotOnCards() { }
void CShelfkeep::onStopReport() { }
void CShelfkeep::setValueUpdateRpogress(qint64, qint64) { }
void CShelfkeep::checkForUpdates() { }
void CShelfkeep::OnAddItem(bool, QList<int> *, bool) { }

void CShelfkeep::OnAddItem(bool web, QList<int> *records)
{
    OnAddItem(web, records, false);
}

void CShelfkeep::OnAddItem(bool web)
{
    OnAddItem(web, nullptr, false);
}

void CShelfkeep::OnAddItem()
{
    OnAddItem(false, nullptr, false);
}

void CShelfkeep::OnAddItemNoWeb()
{
    OnAddItem(false, nullptr, false);
}

void CShelfkeep::OnAddItemWeb()
{
    OnAddItem(true, nullptr, false);
}
