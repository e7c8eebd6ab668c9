#pragma once

#include "ctranslate.h"

#include <QWidget>

class CAppSettings;
class CDataFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The Preferences: auto-save interval, kept backups and their folder, update checks, window
// geometry, language, text scale, what happens to files dropped into text fields, the
// database path in the database manager, and whether deleting items and images asks first.
// OK writes the values into the settings, saves the settings file and stores the two
// questions in the collection's options; Cancel changes nothing.
class CSettingsDlg : public QWidget
{
    Q_OBJECT
public:
    CSettingsDlg(CAppSettings *settings, CDataFile *dataFile, QWidget *parent);

    // The combo entry that shows a stored value, and the value that an entry stores.
    static int autoSaveIndex(int minutes);
    static int autoSaveMinutes(int index);
    static int backupIndex(int count);
    static int backupCount(int index);
    static int updateIndex(int code);
    static int updateCode(int index);

    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QComboBox *autoSaveBox = nullptr;
    QComboBox *backupBox = nullptr;
    QLineEdit *backupFolderEdit = nullptr;
    QCheckBox *geometryBox = nullptr;
    QComboBox *updateBox = nullptr;
    QComboBox *languageBox = nullptr;
    QPushButton *browseButton = nullptr;
    QCheckBox *hidePathBox = nullptr;
    QComboBox *scaleBox = nullptr;
    QComboBox *copyFilesBox = nullptr;
    QCheckBox *askItemsBox = nullptr;
    QCheckBox *askImageBox = nullptr;

public slots:
    void OnOk();
    void OnCancel();
    void OnBrowse();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();
    QString tr2(const char *text) const;
    template<class T>
    T *place(T *widget, int x, int y, int w, int h, int role);

    CAppSettings *settings;
    CDataFile *dataFile;
    const CTranslationTable *translations = nullptr;
};
