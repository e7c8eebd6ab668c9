// Feeds arbitrary bytes to the report loader; what loads is painted in every look, saved, and
// must load and save again to the same bytes.
#include "creportpe.h"
#include "seditorpictures.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_report_load";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

static int load(CReportPE &report, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    return report.loadReport(stream);
}

static QByteArray save(CReportPE &report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    if (report.saveReport(stream) != 0)
        return QByteArray();
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    CReportPE report(nullptr, nullptr);
    if (load(report, bytes) != 0)
        return 0;
    if (!report.currentPage)
        abort();

    QImage image(64, 90, QImage::Format_ARGB32);
    QPainter painter(&image);
    sReportRenderFlags flags(nullptr);
    for (int look = 0; look < 3; ++look) {
        flags.cardMode = look == 1;
        flags.dataMode = look == 2;
        flags.gridStepX = flags.gridStepY = look == 0 ? report.gridStepX : 0;
        for (const QList<sReportPage *> &group : qAsConst(report.pageGroups)) {
            for (sReportPage *page : group) {
                page->recordIndex = 0;
                page->pageNumber = 1;
                page->bindRecord();
                page->render(&painter, image.rect(), &flags, report.editorPictures, true);
            }
        }
    }
    painter.end();

    const QByteArray once = save(report);
    if (once.isEmpty())
        return 0;
    CReportPE again(nullptr, nullptr);
    if (load(again, once) != 0 || save(again) != once)
        abort();
    return 0;
}
