#pragma once

#include "cparsertools.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

class CAppSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class Script;

// Imports the collection or the wish list that a member keeps on the collectables catalogue
// site into the open collection, one new item per catalogue item (mode 0), or brings the open
// collection in line with it (mode 1). The lookup engine reads the site; this window chooses
// the list, works out which items are still missing and adds them.
class CGetMyCollectionDlg : public CParserTools
{
    Q_OBJECT
public:
    CGetMyCollectionDlg(CDataFile *collection, int mode, QWidget *parent);
    ~CGetMyCollectionDlg() override;

    // The package entry of a category and a localisation, and the text shown for it.
    static QString entryName(const QString &category, const QString &localisation);
    static QString entryDisplayName(const QString &category, const QString &localisation);

    int mode = 0;
    bool onlyNew = true;
    int linksField = -1;
    // 0 idle, 1 done, -1 aborted after completion.
    int resultState = 0;
    bool abortFlag = false;
    double progressValue = 0;
    // Items added by this run.
    int added = 0;
    Script *engine = nullptr;
    CAppSettings *settings = nullptr;

    QLabel *statusLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *loginLabel = nullptr;
    QLabel *categoryLabel = nullptr;
    QLabel *localisationLabel = nullptr;
    QLineEdit *loginEdit = nullptr;
    QComboBox *categoryCombo = nullptr;
    QComboBox *localisationCombo = nullptr;
    QCheckBox *onlyNewCheck = nullptr;
    QCheckBox *wishListCheck = nullptr;
    QToolButton *settingsButton = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *abortButton = nullptr;

signals:
    void signalNext();

public slots:
    void onStart();
    void onAbort();
    void slotParserSel(int index);
    void slotParserSel(const QString &category);
    void slotParserSelLang(int index);
    void slotOpenParserSet();
    void slotSetOnlyNew(bool on);
    void getFields();
    void disableControls();
    void enableControls();
    void finishDetailSearch(bool busy);
    void progressSync(int percent, const QString &text);
    void messageSuccessful(const QString &text);
    void error(const QString &text);
    void checkLinks(const QStringList &ids);

private:
    QString tr2(const QString &text) const;
    void fillParsers();
    void closeWindow();
    // The link stored in an item's links field.
    QString linkOf(const CDataFile::slinedata *item) const;
    void removeItem(int position);

    QTimer timer;
    QEventLoop loop;
};
