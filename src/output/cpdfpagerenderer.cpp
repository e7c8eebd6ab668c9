#include "cpdfpagerenderer.h"

#include "clocalonlynetwork.h"

#include <QPainter>
#include <QPrinter>
#include <QRegion>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

// The slicing rectangle: the paper less 100 device pixels left, top and right and 450 at the
// bottom.
QRect slicingRect(QPrinter *printer)
{
    return printer->pageLayout().fullRectPixels(printer->resolution()).adjusted(100, 100, -100, -450);
}

} // namespace

void CPdfPageRenderer::configurePage(QWebPage *page)
{
    QWebSettings *settings = page->settings();
    settings->setAttribute(QWebSettings::AutoLoadImages, true);
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    page->setNetworkAccessManager(new CLocalOnlyNetwork(page));
}

double CPdfPageRenderer::scaleFor(QPrinter *printer)
{
    // A real scale: the whole-number scale wasted a quarter of an A4 page at 300 dpi and was
    // 0 on narrow paper at a low resolution.
    const int width = slicingRect(printer).width();
    return width > 0 ? double(width) / pageWidth : 1.0 / pageWidth;
}

int CPdfPageRenderer::sliceHeight(QPrinter *printer)
{
    const int h = int(slicingRect(printer).height() / scaleFor(printer));
    return qMax(overlap * 2 + 1, h);
}

int CPdfPageRenderer::render(QWebPage *page, QPrinter *printer, QPainter *painter)
{
    const QRect r = slicingRect(printer);
    const double scale = scaleFor(printer);
    const int pageHeight = sliceHeight(printer);
    const double xOffset = r.x() / scale;
    const double yOffset = r.y() / scale;

    QWebFrame *frame = page->mainFrame();
    page->setViewportSize(QSize(pageWidth, 1));
    const int h = qMax(1, frame->contentsSize().height());
    page->setViewportSize(QSize(pageWidth, h));
    const int pages = (h + pageHeight - 1) / pageHeight;
    for (int k = 0; k < pages; ++k) {
        if (k > 0)
            printer->newPage();
        painter->resetTransform();
        painter->scale(scale, scale);
        painter->translate(xOffset, yOffset - k * pageHeight);
        frame->render(painter, QRegion(0, k * pageHeight - overlap, pageWidth, pageHeight + 2 * overlap));
    }
    return pages;
}
