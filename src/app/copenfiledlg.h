#pragma once

#include "collectioninfo.h"
#include "ctranslate.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CEListWidget;
class CToolButton;
class QFont;
class QListWidgetItem;

// The database manager: a wall of the known collections with their names and item counts, the
// details of the chosen one in the bar below, and the commands to open, create, add, remove,
// reorder and back up collections. It reads only the headers of the collection files; the
// caller loads the chosen one after the window has closed.
class COpenFileDlg : public QWidget
{
    Q_OBJECT
public:
    COpenFileDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    // The first i characters and "..." for the smallest i whose text with "..." is wider than
    // maxWidth; the text itself when it is at most one character longer than that.
    static QString elideText(const QString &text, int maxWidth, const QFont &font);
    // The picture of a collection's tile: the collection icon fitted to a square of
    // TilePicture pixels, also when selected.
    static QIcon tileIcon(const QImage &picture);
    static const int TilePicture = 96;
    // The cell of each tile in the wall.
    static constexpr QSize WallCell {106, 140};

    // Page of the online manual that Help opens.
    static QString manualAddress;

    // -1 closed without a choice, 1 create a new collection, 2 open selectedPath.
    int result = -1;
    QString selectedPath;
    // The password typed for a protected collection, checked already; the open command checks
    // it once more against the file it loads, so it does not ask a second time.
    QString typedPassword;

    CEListWidget *list;
    QWidget *rightPanel;
    QWidget *bottomPanel;
    CToolButton *newButton;
    CToolButton *openButton;
    CToolButton *browseButton;
    CToolButton *deleteButton;
    CToolButton *backupManagerButton;
    CToolButton *backupNowButton;
    CToolButton *helpButton;
    QList<CollectionInfo> entries;
    QString dateText;
    int pressedRow = -1;

public slots:
    void OnNew();
    void OnDelete();
    void OnOpen();
    void OnBrowse();
    void OnBckManager();
    void OnThumbItemDoubleClicked(QListWidgetItem *item);
    void onHelp();
    void onSelectItem();
    void OnMoved();
    void OnSelected();
    void manualBackupNow();

private slots:
    void slot_m_pNew_enter();
    void slot_m_pOpen_enter();
    void slot_m_pBrowse_enter();
    void slot_m_pDelete_enter();
    void slot_m_pBckManager_enter();
    void slot_m_pHelp_enter();
    void slot_m_pNew_leave();
    void slot_m_pOpen_leave();
    void slot_m_pBrowse_leave();
    void slot_m_pDelete_leave();
    void slot_m_pBckManager_leave();
    void slot_m_pHelp_leave();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CToolButton *makeButton(QWidget *panel,
                            const char *caption,
                            const QString &icon,
                            bool textUnder,
                            int iconSize,
                            int width,
                            int height);
    void setButtonIcon(CToolButton *button, const QString &file);
    void applyTheme();
    void updateList();
    QString tr2(const char *text) const;
    QString itemText(const CollectionInfo &entry, const QString &name) const;
    bool validRow() const;
    void finish(int code);

    CAppSettings *settings;
    const CTranslationTable *translations;
    QImage background;
    CDataFile *dataFile;
};
