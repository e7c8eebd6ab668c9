/*
 * Paints a field box from a prerendered picture of a value editor, or as plain text for a name
 * box. setType builds the sample editor and renderSample turns it into samplePicture, which
 * paintBox draws beneath the title; a resize renders it again. The eight handles are siblings of
 * the box, so the box shows, hides, moves and deletes them itself. editStyle and alignment have to
 * be set before setType, which reads them while building the sample.
 */
#include "ctepageitem.h"

#include "cdatafile.h"
#include "ctepageitemhandle.h"
#include "ctmpleditor.h"

#include <QPainter>

QImage renderWidget(QWidget *widget, int type)
{
    if (!widget)
        return QImage();
    if (type != CDataFile::FT_TEXT)
        widget->setAttribute(Qt::WA_TranslucentBackground, true);
    widget->setAutoFillBackground(false);
    // The image needs an alpha channel and a transparent start, so that whatever the widget leaves
    // unpainted lets the canvas show through.
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(0, 0), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void setImageAlpha(QImage &image, int alpha)
{
    // The loop reads each pixel as a 32-bit QRgb, so other formats are converted first; a
    // premultiplied one would have its colours misread.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
    }
}

CTEPageItem::CTEPageItem(QWidget *parent, CAppSettings *settings, CDataFile *dataFile, bool nameBox)
    : QWidget(parent)
    , nameBox(nameBox)
    , settings(settings)
    , dataFile(dataFile)
{
    setAutoFillBackground(false);
    for (int i = 0; i < 8; ++i)
        handles[i] = new CTEPageItemHandle(this, i);
}

CTEPageItem::~CTEPageItem()
{
    // The canvas is the handles' parent, so without this they would outlive the box and keep a
    // dangling pointer to it.
    for (CTEPageItemHandle *handle : handles)
        delete handle;
    delete sampleEditor;
}

void CTEPageItem::setType(int newType)
{
    if (newType == type)
        return;
    delete sampleEditor;
    sampleEditor = nullptr;
    samplePicture = QImage();
    type = newType;
    sampleEditor = CTmplEditor::createSampleEditor(type, settings, dataFile, this);
    if (!sampleEditor)
        return;
    QString sheet = sampleEditor->styleSheet();
    // The field's own style goes in where the sample's sheet has this marker; a sheet without the
    // marker stays unchanged.
    sheet.replace(QLatin1String("/*STYLE_MOD*/"), editStyle);
    sampleEditor->setStyleSheet(sheet);
    CTmplEditor::alignSampleEditor(sampleEditor, type, alignment);
    sampleEditor->resize(size());
    renderSample();
}

void CTEPageItem::renderSample()
{
    if (!sampleEditor)
        return;
    samplePicture = renderWidget(sampleEditor, type);
}

void CTEPageItem::setSelected(bool on)
{
    if (on == selected)
        return;
    selected = on;
    update();
    for (CTEPageItemHandle *handle : handles) {
        if (on) {
            handle->show();
            handle->raise();
        } else {
            handle->hide();
        }
    }
}

void CTEPageItem::setShown(bool on)
{
    if (on) {
        show();
        if (selected) {
            for (CTEPageItemHandle *handle : handles) {
                handle->show();
                handle->raise();
            }
        }
    } else {
        // Hiding the box does not hide its sibling handles. selected is kept, so showing the box
        // brings them back.
        for (CTEPageItemHandle *handle : handles)
            handle->hide();
        hide();
    }
}

void CTEPageItem::placeHandles()
{
    const int x = this->x();
    const int y = this->y();
    const int w = width();
    const int h = height();
    // Clockwise from the top left, in the order of the handles' index. The 4 centres an 8-pixel
    // handle on its point: a box at (16, 24) of 128 × 40 puts handle 4 at (140, 60). A move alone
    // fires no resize event, so code that only moves the box must call this.
    const QPoint centres[8] = {{x, y},         {x + w / 2, y},     {x + w, y},
                               {x + w, y + h / 2}, {x + w, y + h}, {x + w / 2, y + h},
                               {x, y + h},     {x, y + h / 2}};
    for (int i = 0; i < 8; ++i)
        handles[i]->move(centres[i] - QPoint(4, 4));
}

void CTEPageItem::paintBox(QPainter *painter, bool frame, bool forDrag)
{
    // An unselected name box keeps the caller's pen, which is how paintEvent hands in its text
    // colour.
    if (selected)
        painter->setPen(QColor(255, 50, 50));
    else if (!nameBox)
        painter->setPen(QColor(50, 50, 255));
    if (!samplePicture.isNull())
        painter->drawImage(0, 0, samplePicture);
    if (frame && selected)
        painter->drawRect(0, 0, width() - 1, height() - 1);
    const QRect inner(1, 1, width() - 2, height() - 2);
    if (nameBox) {
        if (forDrag)
            painter->fillRect(rect(), Qt::white);
        painter->drawText(inner, int(alignment) | Qt::AlignVCenter, title);
        return;
    }
    const int w = painter->fontMetrics().horizontalAdvance(title);
    // Centred at first: a 40-pixel title in a 160-pixel box gives a tag from x = 56, 48 wide. On a
    // low one-line sample it moves right to end at 155, or at 135 beside an arrow.
    QRect tag((width() - w) / 2 - 4, height() / 2 - 8, w + 8, 16);
    // On a one-line sample the tag keeps clear of the sample's text: it goes to the end the
    // text does not start from (left of a combo box's arrow).
    const bool oneLine = type == CDataFile::FT_NUMBER || type == CDataFile::FT_INTEGER
                         || type == CDataFile::FT_DATE || type == CDataFile::FT_STRING
                         || type == CDataFile::FT_CATEGORY || type == CDataFile::FT_FIXEDCATEGORY
                         || type == CDataFile::FT_RATING || type == CDataFile::FT_FORMULA
                         || type == CDataFile::FT_LOCATION || type == CDataFile::FT_TIME;
    if (oneLine && height() < 48) {
        if (alignment & Qt::AlignRight) {
            tag.moveLeft(4);
        } else {
            const bool arrow = type == CDataFile::FT_CATEGORY || type == CDataFile::FT_FIXEDCATEGORY;
            tag.moveRight(width() - 5 - (arrow ? 20 : 0));
        }
    }
    painter->setBrush(QColor(220, 220, 255, 200));
    painter->drawRoundedRect(tag, 4, 4);
    painter->setBrush(Qt::NoBrush);
    painter->drawText(tag, Qt::AlignHCenter | Qt::AlignVCenter, title);
}

void CTEPageItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A name box draws its text in the colour its style sheet gives.
    if (nameBox && !selected)
        painter.setPen(palette().color(QPalette::WindowText));
    paintBox(&painter, true, false);
}

void CTEPageItem::resizeEvent(QResizeEvent *)
{
    if (sampleEditor) {
        sampleEditor->resize(size());
        renderSample();
    }
    placeHandles();
}
