#pragma once

#include "cdatafile.h"

#include <QItemDelegate>

class QTableWidget;

// Paints a text cell of the grid as a small rich-text page: the cell's alignment, a font
// scaled with the UI scale, the selection colour, the quick-search highlight, and word wrap
// ending in an ellipsis where the row is too low.
class CGridDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    CGridDelegate(CDataFile *dataFile,
                  QTableWidget *table,
                  CDataFile::sfiltercond *fastSearchParam,
                  QObject *parent);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The part of `text` that fits a cell of the given size: whole lines while a further line
    // still fits, then the rest elided on the right.
    static QString fittedText(const QString &text,
                              const QFont &font,
                              const QFontMetrics &painterMetrics,
                              int lineSpacing,
                              int width,
                              int height);
    // True when the cell of field `key` takes the quick-search highlight.
    bool highlighted(const QString &key) const;
    // The text of a cell as markup: every occurrence of `search` (compared without regard to
    // case, the text's own letters kept) wrapped in a span on `colour`, and everything else
    // escaped, so the cell shows exactly its own characters.
    static QString highlightedText(const QString &text, const QString &search, const QColor &colour);
    // The text the quick search is filtering for; empty while it filters nothing.
    static QString activeSearchText(const CDataFile *dataFile);
    static QColor selectionColour(const CDataFile *dataFile);

    CDataFile *dataFile;
    QTableWidget *table;
    CDataFile::sfiltercond *fastSearchParam;
};

// Paints the image cell of a grid row: the item's preview pictures side by side, scaled into
// the cell, or the placeholder picture.
class iconDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    iconDelegate(CDataFile *dataFile, QTableWidget *table, CStorage *storage, QObject *parent);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The previews of one record laid side by side, one pixel apart, vertically centred.
    static QImage strip(const QList<QImage> &pictures);

    CDataFile *dataFile;
    QTableWidget *table;
    CStorage *storage;
};
