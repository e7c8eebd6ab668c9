#include "cshelfkeep.h"

// Commands whose work arrives with later parts of the program. Until then each does nothing,
// so that the ribbon and the menus can already be wired to them.

// The online template gallery.
void CShelfkeep::OnLoadTemplate() { }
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
void CShelfkeep::OnSendDropBox() { }
void CShelfkeep::onSyncDropBox() { }
void CShelfkeep::setValueUpdateRpogress(qint64, qint64) { }
void CShelfkeep::outMessageBox(QString) { }
void CShelfkeep::dropBoxTokenExpired(QString) { }
void CShelfkeep::regDropBox() { }
void CShelfkeep::checkForUpdates() { }

