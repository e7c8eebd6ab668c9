#include "cpdfpagerenderer.h"

#include "clocalonlynetwork.h"

#include <QPainter>
#include <QPrinter>
#include <QRegion>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <algorithm>
#include <cmath>

namespace {

// The slicing rectangle in the painter's coordinates, whose origin is the corner of the
// printable area: the paper less 100 device pixels left, top and right and 450 at the bottom,
// kept inside the printable area. Measured from the paper's corner without that, the content
// lay a margin's width too far right and down and ran past the printable area.
QRect slicingRect(QPrinter *printer)
{
    const QPageLayout layout = printer->pageLayout();
    const int dpi = printer->resolution();
    const QRect printable = layout.paintRectPixels(dpi); // in the paper's coordinates
    return layout.fullRectPixels(dpi)
            .adjusted(100, 100, -100, -450)
            .intersected(printable)
            .translated(-printable.topLeft());
}

// The slicing rectangle less room for the overlap above and below it, which is drawn too.
QRect sliceRect(QPrinter *printer, double scale)
{
    const QPageLayout layout = printer->pageLayout();
    const int bottom = layout.paintRectPixels(printer->resolution()).height();
    const int room = int(std::ceil(CPdfPageRenderer::overlap * scale));
    QRect r = slicingRect(printer);
    r.setTop(std::max(r.top(), room));
    r.setBottom(std::min(r.bottom(), bottom - 1 - room));
    return r;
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
    const double scale = scaleFor(printer);
    const int h = int(sliceRect(printer, scale).height() / scale);
    return qMax(overlap * 2 + 1, h);
}

int CPdfPageRenderer::render(QWebPage *page, QPrinter *printer, QPainter *painter)
{
    const double scale = scaleFor(printer);
    const QRect r = sliceRect(printer, scale);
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
