#pragma once

#include "cdatafile.h"

#include <QWidget>

class CAppSettings;
class CDataGrid;
class CGridDelegate;
class iconDelegate;
class CListView;
class CStorage;
class QSlider;
class QStandardItemModel;

// Holds the two item views, the grid with its tool row and the card view; one of them shows.
// The full views come with the collection views; this container already gives the shell
// everything it places, styles and connects.
class CListWidget : public QWidget
{
    Q_OBJECT
public:
    CListWidget(CStorage *storage,
                CAppSettings *settings,
                CDataFile *dataFile,
                CDataFile::sfiltercond *searchSettings,
                QWidget *parent);
    ~CListWidget() override;

    // Rebuilds the card view, one card per grid row.
    void setDataFile(CDataFile *dataFile);
    // Shows the grid (true) or the card view (false).
    void showGrid(bool grid);

    CDataGrid *grid;
    QWidget *toolRow;
    CListView *cardView;
    QStandardItemModel *cardModel;
    QSlider *cardSizeSlider;
    QSlider *rowHeightSlider;
    CGridDelegate *textPainter;
    iconDelegate *imagePainter;

public slots:
    void slotPopupScaleGrid();
    void slotPopupScaleThumbs();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CStorage *storage;
    CAppSettings *settings;
    CDataFile *dataFile;
    CDataFile::sfiltercond *searchSettings;
    bool gridShown = true;
};
