#pragma once

#include "cdatafile.h"

#include <QSize>
#include <QWidget>

class CAppSettings;
class CEListWidget;
class CStorage;
class QLabel;
class QPushButton;

// The pictures of an Image List or Icon field: the item's entries (image id and caption) and
// their thumbnails from the collection's image store. Adding, deleting and editing pictures
// are not offered yet: those buttons are shown disabled, and the entries go back unchanged.
class CImageManager : public QWidget
{
    Q_OBJECT
public:
    CImageManager(bool *resetFlag,
                  QWidget *parent,
                  int maxCount,
                  CStorage *storage,
                  CAppSettings *settings,
                  QWidget *owner,
                  double scale);

    // Removes every thumbnail and entry.
    void clearImages();
    // Appends an already stored picture; the maximum is not checked.
    void addImageItem(const CDataFile::simageitem &item, bool showProgress);
    void updateButtons();

    double scale;
    QWidget *owner;
    int maxCount;
    QPushButton *addButton;
    QPushButton *delButton;
    QPushButton *editButton;
    QPushButton *clearButton;
    QPushButton *firstButton;
    CEListWidget *imageList;
    QList<CDataFile::simageitem> images;
    QLabel *separator;
    int thumbWidth;
    int thumbHeight;
    bool fitOnAdd = false;
    QSize fitSize;
    CStorage *storage;
    CAppSettings *settings;
    CDataFile *dataFile = nullptr;
    bool *resetFlag;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
