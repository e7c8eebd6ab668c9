#include "cshelfkeep.h"

// Commands whose work arrives with later parts of the program. Until then each does nothing,
// so that the ribbon and the menus can already be wired to them, and each is listed below so
// that its controls stay disabled.

// The commands still to come, by the name their controls are linked with. Their ribbon
// controls, buttons and menu entries are disabled (greyed) rather than clicks that do nothing.
// Remove a command from this list when its work lands.
const QStringList &CShelfkeep::commandsToCome()
{
    static const QStringList commands = {
            // Printing, reports and output.
            QStringLiteral("CShelfkeep::OnPrintPreview"),
            QStringLiteral("CShelfkeep::OnPrintItem"),
            QStringLiteral("CShelfkeep::OnSavePDFItem"),
            QStringLiteral("CShelfkeep::OnSaveHTMLItem"),
            QStringLiteral("CShelfkeep::OnReport"),
    };
    return commands;
}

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

