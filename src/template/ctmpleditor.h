#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QWidget>

class CAppSettings;
class CTEPage;
class CTEPageItem;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

// The template editor: the collection's editor pages as canvases of field boxes, with the
// page box and the field list beside them. It works on copies of the fields and pages and
// changes the collection only when the user applies the changes with Ok.
class CTmplEditor : public QWidget
{
    Q_OBJECT
public:
    CTmplEditor(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);
    ~CTmplEditor() override;

    // Fills the page box (showing the first page) and the field list from the working copies.
    void updateLists();
    void refillPages();
    void refillFieldList();
    void updateControls();

    // --- canvas ---
    void loadPage(int index);
    void storeGeometry();
    void selectBox(int index, bool notify);
    void syncListToSelection();
    int boxAt(int x, int y) const;
    QList<int> selectedBoxes() const;
    void startDrag();
    // The boxes a drag of the selection (or of box `pressed` when nothing is selected) moves:
    // a field's editor box takes its name box along, so the caption stays with its field.
    QList<int> dragBoxes(int pressed) const;
    // Moves the dragged boxes by the way from the press point to `dropPosition` (editor
    // coordinates), snapped to the grid.
    void moveDragged(const QPoint &dropPosition);
    // The editor widget whose picture stands for a value of `type`, or null (Icon, 12).
    static QWidget *createSampleEditor(int type,
                                       CAppSettings *settings,
                                       CDataFile *dataFile,
                                       const CTEPageItem *box);
    static void alignSampleEditor(QWidget *editor, int type, Qt::Alignment alignment);
    // Where a block of 16 × 5 cells fits on the shown page without overlapping a box, as
    // (column, row); false when nowhere.
    bool findFreePlace(int *column, int *row) const;
    static bool rectsIntersect(const QRect &a, const QRect &b);

    QAction *deleteAction = nullptr;
    QAction *editAction = nullptr;
    QAction *copyAction = nullptr;
    QMenu *moveMenu = nullptr;
    QList<QAction *> pageActions;
    QActionGroup *pageActionGroup = nullptr;
    int result = -1;
    QMenu *contextMenu = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    CDataFile *dataFile;
    CAppSettings *settings;
    const CTranslationTable *translations;
    QComboBox *pageBox = nullptr;
    QListWidget *fieldList = nullptr;
    CTEPage *canvas = nullptr;
    QPushButton *pageAddButton = nullptr;
    QPushButton *pageDelButton = nullptr;
    QPushButton *pageEditButton = nullptr;
    QPushButton *fieldAddButton = nullptr;
    QPushButton *fieldDelButton = nullptr;
    QPushButton *fieldEditButton = nullptr;
    QLabel *fieldsCaption = nullptr;
    QLabel *pagesCaption = nullptr;
    QList<int> typeList;
    QStringList fixedKeys;
    QList<int> pageFlags;
    QList<int> dragList;
    int shownPage = -1;
    QPoint pressPoint;
    int pressX = 0;
    int pressY = 0;
    QList<CTEPageItem *> boxes;
    QVector<CDataFile::sfielddata> workingFields;
    QVector<CDataFile::spage> workingPages;
    QVector<CDataFile::spage> iconPalette;
    // Keys of the collection's fields when the editor opened. A new field may not take one of
    // them even when its field was deleted here: applying matches fields by key, so the key
    // would bring the deleted field's values back under the new field.
    QSet<QString> originalKeys;
    // What applying could not keep whole (shown to the user after Ok).
    QStringList applyNotes;

public slots:
    void OnCancel();
    void OnOk();
    void OnPageChanged(int index);
    void OnFieldChanged();
    void OnFieldDoubleClicked(QListWidgetItem *item);
    void OnAddPage();
    void OnDelPage();
    void OnEditPage();
    void OnAddField();
    void OnEditField();
    void OnCopyField();
    void OnDelField();
    void OnApplyField();
    void OnMoveSelectedTopage();
    void OnLoadPagesMenuList();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString tr2(const char *text) const;
    void buildControls();
    void buildContextMenu();
    void placeWidgets();
    // Runs the field dialog on `field`; true (and the field replaced) after Ok.
    enum FieldMode { AddMode, EditMode, CopyMode };
    bool runFieldDialog(CDataFile::sfielddata *field, FieldMode mode);
    // Runs the page dialog; `page` null adds. True after Ok with the title and icon read back.
    bool runPageDialog(const CDataFile::spage *page, QString *title, QIcon *icon, bool *iconChosen);
    void selectLastTwoBoxes();
    QStringList selectedKeys() const;
    // A spot of page `page` (a page number) for a block of 16 × 5 cells that overlaps no field
    // placed there, as (column, row); false when there is none.
    bool freePlaceOnPage(int page, int *column, int *row) const;
    // The first spot for a block of 16 × 5 cells on the canvas that overlaps none of `taken`.
    bool firstFreeSpot(const QList<QRect> &taken, int *column, int *row) const;
    // Gives a new field a free place: on the shown page, else on the first other page with
    // room; when no page has room and another page may be added, at the top left of a page
    // that `showPlacedField` appends after Ok (true returned).
    bool placeNewField(CDataFile::sfielddata *field);
    // Appends the page a placed field asked for and shows the field's page.
    void showPlacedField(const CDataFile::sfielddata &field, bool newPage);
    // Selects the boxes of the field with `key` (the editor box first), the list following.
    void selectField(const QString &key);
};
