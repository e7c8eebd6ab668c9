#pragma once

#include "ccollectionicons.h"
#include "ctranslate.h"

#include <QImage>
#include <QString>
#include <QWidget>

class CAppSettings;
class CDataFile;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The new-collection wizard: file name, folder, collection name, icon and preview settings of
// a new collection. Create checks that the new collection's wrapper folder, file and image
// folder do not exist yet and that the folder can be written; with the standard template it
// then fills the caller's collection with the default book template. It writes nothing lasting
// to disk: the caller creates the collection at `resultPath`.
//
// Modes: 0 standard template (the built-in icons), 1 a template collection given as file
// bytes (its own icon first; Show All adds the built-in ones; the collection in memory is
// left alone), 2 choosing a place for a collection restored from elsewhere (names and folder
// only).
class CNewFileDlg : public QWidget
{
    Q_OBJECT
public:
    CNewFileDlg(CDataFile *dataFile,
                CAppSettings *settings,
                QWidget *parent,
                int mode,
                const QByteArray *templateData);

    // Proposes "mybookcollection", or the same with the first free number, unless a name is
    // in the field already (modes 0 and 1).
    void makeDefaultFileName();
    // The check that Create runs; shows its message and returns false when it fails.
    bool validatePaths();
    // Empties the collection and fills it with the default book template, the typed name and
    // the chosen icon.
    void buildDefaultTemplate();
    // The icon of the current entry of the icon list at 96x96; null when there is none.
    QImage currentIcon() const;

    QLineEdit *folderEdit = nullptr;
    QLineEdit *fileNameEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QListWidget *iconList = nullptr;
    QComboBox *previewCountBox = nullptr;
    QComboBox *previewQualityBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *browseButton = nullptr;
    QPushButton *customIconButton = nullptr;
    QPushButton *showAllButton = nullptr;
    QWidget *page = nullptr;

    const QByteArray *templateData = nullptr;
    // -1 until Create succeeded, then 0.
    int result = -1;
    // The path of the new collection file once Create succeeded.
    QString resultPath;
    int mode = 0;

public slots:
    void OnOk();
    void OnCancel();
    void OnExit();
    void OnBrowse();
    void OnCustomIcon();
    void slotShowAllIcon();
    void OnColTypeChanged(int);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupWindow();
    QString tr2(const char *text) const;
    void showError(const QString &text);
    // The picture at 96x96, cut to the mask's outline.

    CDataFile *dataFile;
    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
    CCollectionIcons icons;
};
