#pragma once

class QPainter;
class QPrinter;
class QWebPage;

// Lays an item page of the hidden web page out on printer pages: the page is 860 pixels
// wide and is cut into slices that fill the printable part of the paper, each slice on a page
// of its own, neighbouring slices overlapping by 30 pixels.
class CPdfPageRenderer
{
public:
    static constexpr int pageWidth = 860;
    static constexpr int overlap = 30;

    // Makes the page fit for printing items: pictures load, scripts and plugins do not, and
    // only local files and inline data may be read.
    static void configurePage(QWebPage *page);
    // The scale from web pixels to device pixels for the printer (paper width less the side
    // margins of the slicing, over 860); never 0.
    static double scaleFor(QPrinter *printer);
    // The height of one slice in web pixels.
    static int sliceHeight(QPrinter *printer);
    // Paints the loaded page on the printer, starting on the printer's current page; returns
    // the number of printer pages used.
    static int render(QWebPage *page, QPrinter *printer, QPainter *painter);
};
