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
            // Items found online.
            QStringLiteral("CShelfkeep::OnAddItemWeb"),

            // Views: the preview's statistics page.
            QStringLiteral("CShelfkeep::OnStat"),
            QStringLiteral("CItemPreview::slotStatSettings"),
            QStringLiteral("CItemPreview::slotStatsDialog"),
            QStringLiteral("CItemPreview::slotStatsRefresh"),

            // Collection tools.
            QStringLiteral("CShelfkeep::OnFieldCalculator"),
            QStringLiteral("CShelfkeep::OnCalcSelectedItemsStat"),
            QStringLiteral("CShelfkeep::OnCalcVisibleItemsStat"),

            // Online lookup, updates and add-ons.
            QStringLiteral("CShelfkeep::onForcedUpdate"),
            QStringLiteral("CShelfkeep::onUpdate"),
            QStringLiteral("CShelfkeep::OnBookUpdater"),
            QStringLiteral("CShelfkeep::OnLookDelcampe"),
            QStringLiteral("CShelfkeep::OnLookEBayCom"),
            QStringLiteral("CShelfkeep::OnLookEBayCoUk"),
            QStringLiteral("CShelfkeep::OnLookEBayFr"),
            QStringLiteral("CShelfkeep::OnLookEBayDe"),
            QStringLiteral("CShelfkeep::OnLookEBayEs"),
            QStringLiteral("CShelfkeep::OnLookEBayIt"),
            QStringLiteral("CShelfkeep::OnLookAmazon"),
            QStringLiteral("CShelfkeep::OnPopupTemplates"),
    };
    return commands;
}

// The online template gallery.
void CShelfkeep::OnLoadTemplate() { }
void CShelfkeep::OnFieldCalculator() { }
void CShelfkeep::OnShowFormulaEditor() { }
void CShelfkeep::OnCalcSelectedItemsStat(bool) { }
void CShelfkeep::OnCalcSelectedItemsStat() { }
void CShelfkeep::OnCalcVisibleItemsStat() { }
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
void CShelfkeep::setValueUpdateRpogress(qint64, qint64) { }
void CShelfkeep::checkForUpdates() { }

