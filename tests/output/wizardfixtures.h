#pragma once

#include "cdatafile.h"
#include "creportpe.h"
#include "cwclcontainer.h"
#include "cwclcontainerwidget.h"
#include "cwclitem.h"
#include "cwizardcontentlist.h"

#include <QDataStream>
#include <QFile>
#include <QMimeData>

#include <memory>

// What the wizard tests do as the user does: choosing fields, and reading the report written.
namespace WizardFixture {

// Drags a field's chip from "Available fields" into "Field order".
inline bool choose(CWizardContentList *wizard, const QString &key)
{
    CWCLContainerWidget *available = wizard->lists.at(CWizardContentList::LIST_AVAILABLE)->content;
    CWCLContainerWidget *order = wizard->lists.at(CWizardContentList::LIST_ORDER)->content;
    const int field = wizard->collection->findFieldByKey(key);
    for (const CWCLItem *chip : qAsConst(available->chips)) {
        if (!chip || chip->fieldIndex != field)
            continue;
        QMimeData payload;
        payload.setData(QLatin1String(CWCLContainerWidget::MimeType), CWCLContainerWidget::encodeChip(chip));
        return order->dropPayload(&payload, available, QPoint(10, order->height() - 2));
    }
    return false;
}

// The report a wizard wrote, read back through the report format; null when it does not read.
inline std::unique_ptr<CReportPE> readBack(CDataFile *file, const QString &path)
{
    std::unique_ptr<CReportPE> report(new CReportPE(file, file->settings));
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return nullptr;
    QDataStream stream(&in);
    if (report->loadReport(stream) != 0 || !report->currentPage)
        return nullptr;
    return report;
}

} // namespace WizardFixture
