#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QSize>
#include <QWidget>

class CAppSettings;
class CEListWidget;
class CStorage;
class QLabel;
class QListWidgetItem;
class QPushButton;

// The pictures of an Image List or Icon field, or of a person: a grid of thumbnails with
// captions over the entries (image id and caption) kept in `images`. Pictures are added from
// files (chooser or dropped from the desktop) into the collection's image store at once;
// they can be adjusted, deleted, moved to the front, renamed in place and reordered by
// dragging one thumbnail onto another.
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
    // Stores one picture file and appends it; false tells a batch of files to stop.
    bool addFile(const QString &path);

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
    const CTranslationTable *langTable;
    CDataFile *dataFile = nullptr;
    int pressedRow = -1;
    bool *resetFlag;

public slots:
    void OnAddImage();
    void OnDeleteImage();
    void OnChangeImage();
    void OnClearAll();
    void OnMoveFirst();
    void OnEditImageName();
    void OnMoved();
    void OnSelected();
    void OnItemDoubleClicked(QListWidgetItem *item);
    void slotEditedEvent();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The shared start of every action: false when a Control-click only reset the field.
    bool passesGate();
    // True when pictures can be stored (a collection's image store is at hand).
    bool canStore() const;
    QIcon thumbnail(int id) const;
    QListWidgetItem *newItem(const QString &caption, int id, const QIcon &icon);
    void rewriteItems();
    void showCorrupted(const QString &path, QWidget *parent);
};
