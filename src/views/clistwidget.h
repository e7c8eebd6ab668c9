#pragma once

#include "cdatafile.h"
#include "scardsetting.h"

#include <QImage>
#include <QItemSelection>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class CAppSettings;
class CDataGrid;
class CGridDelegate;
class CListView;
class CReportCreatorWin;
class CStorage;
class QLabel;
class QSlider;
class iconDelegate;
class viewItemDelegate;
class viewListModel;

// The centre of the collection window: the item grid and the wall of cards, one of them
// shown. The cards mirror the grid's rows in order, each drawn through the collection's chosen
// card template (or the built-in "Cards"); the container also owns the two zoom pop-ups of the
// ribbon: the grid's row height and the card zoom.
class CListWidget : public QWidget
{
    Q_OBJECT
public:
    CListWidget(CStorage *storage,
                CAppSettings *settings,
                CDataFile *data,
                CDataFile::sfiltercond *searchSettings,
                QWidget *parent);
    ~CListWidget() override;

    // Binds the collection, loads the chosen card template and its zoom, and makes one card
    // per grid row (the grid is filled first). Without an open collection only the pointer
    // is kept.
    void setDataFile(CDataFile *data);
    // The stored zoom (percent) of a card template (-1 the built-in one); 100 when none is
    // stored or it does not read as a number.
    static int cardZoomFor(int templateIndex, CDataFile *data);
    // Stores the zoom of a card template in the collection's card-view state.
    static void storeViewState(int templateIndex, int zoom, CDataFile *data);
    // The row-height label's text for a slider value: the height at the UI scale and "pix".
    QString rowHeightText(int value) const;

    // The cards that show the selected grid rows, and the grid's current row as the current
    // card; the grid rows that show the given cards (matched by item id). Both take time in
    // proportion to the rows and the selected ranges, so that a select-all of a large
    // collection mirrors at once.
    void mirrorGridToCards();
    QItemSelection gridRowsOfCards(const QModelIndexList &cards) const;

    CDataGrid *grid;
    iconDelegate *imageDelegate;
    CGridDelegate *gridDelegate;
    QWidget *gridFrame;
    CListView *cardView;
    CDataFile *dataFile;
    CAppSettings *settings;
    // Its parent is the container's grandparent; the container deletes it.
    QPointer<QMenu> scaleMenu;
    QLabel *scalePanel;
    QImage scaleMarker;
    QSlider *cardScaleSlider;
    QLabel *cardScaleLabel;
    QSlider *rowHeightSlider;
    QLabel *rowHeightLabel;
    int *cardWidth;
    int *cardHeight;
    double *cardZoom;
    CReportCreatorWin *cardRenderer = nullptr;
    viewItemDelegate *cardDelegate;
    viewListModel *cardModel;
    sCardSetting cardSetting;
    CDataFile::sfiltercond *fastSearchParam;
    // The shell's row height (pixels at scale 1), which the row-height pop-up opens at.
    const int *rowHeight = nullptr;
    // The ribbon buttons under which the two pop-ups open; set by the shell.
    QWidget *heightAnchor = nullptr;
    QWidget *scaleAnchor = nullptr;
    // The template the cards are drawn with: its index, or -1 for the built-in card
    // (also when the chosen template could not be read).
    int shownTemplate = -1;

public slots:
    void slotPopupScaleGrid();
    void slotPopupScaleThumbs();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBuiltInCard();
    void popUpUnder(QWidget *anchor);

    CStorage *storage;
};
