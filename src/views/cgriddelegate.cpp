#include "cgriddelegate.h"

#include "cappsettings.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextLayout>

CGridDelegate::CGridDelegate(CDataFile *dataFile,
                             QTableWidget *table,
                             CDataFile::sfiltercond *fastSearchParam,
                             QObject *parent)
    : QItemDelegate(parent)
    , dataFile(dataFile)
    , table(table)
    , fastSearchParam(fastSearchParam)
{ }

QColor CGridDelegate::selectionColour(const CDataFile *dataFile)
{
    const QColor base(143, 186, 231, 255);
    if (dataFile && dataFile->settings && dataFile->settings->theme)
        return dataFile->settings->theme->themeColor(base);
    return base;
}

QString CGridDelegate::fittedText(const QString &text,
                                  const QFont &font,
                                  const QFontMetrics &painterMetrics,
                                  int lineSpacing,
                                  int width,
                                  int height)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = 0;
    QString result = text;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int next = y + lineSpacing;
        if (height < next + lineSpacing) {
            const int start = line.textStart();
            result = text.left(start)
                     + painterMetrics.elidedText(text.mid(start), Qt::ElideRight, width);
            break;
        }
        y = next;
    }
    layout.endLayout();
    return result;
}

bool CGridDelegate::highlighted(const QString &key) const
{
    if (key.isEmpty() || !fastSearchParam)
        return false;
    if (fastSearchParam->searchFields.contains(key))
        return true;
    const int field = fastSearchParam->fieldIndex;
    // A stored field index may be stale after a template change: only a real field counts.
    return dataFile && field >= 0 && field < dataFile->fields.size()
           && dataFile->fields.at(field).key == key;
}

QString CGridDelegate::activeSearchText(const CDataFile *dataFile)
{
    if (!dataFile || dataFile->activeFilter != 1 || dataFile->searchFilter.conditions.isEmpty())
        return QString();
    return dataFile->searchFilter.conditions.first().value;
}

QString CGridDelegate::highlightedText(const QString &text,
                                       const QString &search,
                                       const QColor &colour)
{
    if (search.isEmpty())
        return text.toHtmlEscaped();
    const QString open = QStringLiteral("<span style=\"background-color: %1\">").arg(colour.name());
    const QString close = QStringLiteral("</span>");
    QString html;
    int from = 0;
    for (int at = text.indexOf(search, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(search, from, Qt::CaseInsensitive)) {
        html += text.mid(from, at - from).toHtmlEscaped();
        html += open + text.mid(at, search.size()).toHtmlEscaped() + close;
        from = at + search.size();
    }
    html += text.mid(from).toHtmlEscaped();
    return html;
}

void CGridDelegate::paint(QPainter *painter,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    const QTableWidgetItem *cell = table ? table->item(index.row(), index.column()) : nullptr;
    if (!cell)
        return;
    const QRect r = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, selectionColour(dataFile));

    const int cellAlignment = cell->textAlignment();
    int alignment = Qt::AlignLeft;
    if ((cellAlignment & 0x84) == 0x84)
        alignment = Qt::AlignHCenter;
    else if (cellAlignment & Qt::AlignRight)
        alignment = Qt::AlignRight;

    const double scale = dataFile && dataFile->settings ? dataFile->settings->uiScale : 1.0;
    QFont font = cell->font();
    font.setPixelSize(qMax(1, int(12 * scale)));
    const int width = r.width() - 5;
    const int height = r.height() - 6;
    const QString fitted = fittedText(cell->text(),
                                      font,
                                      painter->fontMetrics(),
                                      painter->fontMetrics().lineSpacing(),
                                      width,
                                      height);
    // The cell holds the item's own text: it is shown, never read as markup. The search runs
    // over that text itself, so "&", "<", ">" and quotes are found as what they are.
    const QString key = cell->data(44).toString();
    const QString marked = highlighted(key)
                                   ? highlightedText(fitted,
                                                     activeSearchText(dataFile),
                                                     QColor(QStringLiteral("#F6CA29")))
                                   : fitted.toHtmlEscaped();
    const QString html = CDataFile::makeHtmlText(marked, alignment, QColor(0, 0, 0, 255), font);

    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setHtml(html);
    document.setTextWidth(width);
    painter->save();
    painter->translate(r.left(), r.top() + 3);
    painter->setClipRect(QRect(0, 0, r.width(), r.height() - 3));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

iconDelegate::iconDelegate(CDataFile *dataFile,
                           QTableWidget *table,
                           CStorage *storage,
                           QObject *parent)
    : QItemDelegate(parent)
    , dataFile(dataFile)
    , table(table)
    , storage(storage)
{ }

QSize iconDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(10, 10);
}

QImage iconDelegate::strip(const QList<QImage> &pictures)
{
    int w = 0;
    int h = 0;
    for (const QImage &picture : pictures) {
        w += picture.width();
        h = qMax(h, picture.height());
    }
    QImage result(w + pictures.size() + 2, h + 2, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    int x = 1;
    for (const QImage &picture : pictures) {
        painter.drawImage(x, int(h / 2.0 - picture.height() / 2.0 + 1), picture);
        x += picture.width() + 1;
    }
    return result;
}

void iconDelegate::paint(QPainter *painter,
                         const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    if (!table || !dataFile)
        return;
    const QTableWidgetItem *first = table->item(index.row(), 0);
    if (!first)
        return;
    bool ok = false;
    const int id = first->data(Qt::UserRole).toInt(&ok);
    const int r = ok ? dataFile->findRecordIndex(id) : -1;
    if (r < 0 || r >= dataFile->records.size() || !dataFile->records.at(r))
        return;
    const QRect rect = option.rect;
    painter->save();
    const QVariant background = first->data(Qt::BackgroundRole);
    if (background.isValid() && background.value<QBrush>().color().isValid()) {
        const QColor colour = background.value<QBrush>().color();
        painter->fillRect(rect,
                          dataFile->settings && dataFile->settings->theme
                                  ? dataFile->settings->theme->themeColor(colour)
                                  : colour);
    }
    if (option.state & QStyle::State_Selected)
        painter->fillRect(rect, CGridDelegate::selectionColour(dataFile));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    QList<QImage> pictures;
    const CDataFile::slinedata *record = dataFile->records.at(r);
    // Field 1 holds the thumbnails only when it is the collection's Icon field.
    if (dataFile->fields.size() > 1 && dataFile->fields.at(1).type == CDataFile::FT_ICON
        && record->values.size() > 1 && record->values.at(1))
        pictures = static_cast<const CDataFile::siconvalue *>(record->values.at(1))->previews;
    if (pictures.isEmpty() && storage) {
        for (const QImage *picture : storage->getRecordPreviews(r)) {
            if (picture)
                pictures << *picture;
        }
    }
    const QImage image = pictures.isEmpty() ? dataFile->noImage : strip(pictures);
    if (!image.isNull() && table->columnCount() >= 2) {
        int dx = 0;
        int dy = 0;
        const double f
                = fitScale(image.width(), image.height(), rect.width(), rect.height(), &dx, &dy);
        const int w = qMax(1, int(image.width() * f));
        const int h = qMax(1, int(image.height() * f));
        const QTableWidgetItem *imageCell = table->item(index.row(), 1);
        const int align = imageCell ? imageCell->textAlignment() : 0;
        int x = rect.left() + 1;
        if (align & Qt::AlignLeft)
            x = rect.left() + 1;
        else if ((align & 0x84) == 0x84)
            x = rect.left() + (rect.width() - (w - 2)) / 2 + 1;
        else if (align & Qt::AlignRight)
            x = rect.left() + rect.width() - (w - 2) + 1;
        painter->drawImage(QRect(x, rect.top() + dy + 1, w - 2, h - 2), image);
    }
    painter->restore();
}
