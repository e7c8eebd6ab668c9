#pragma once

#include "cparsertools.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

class CAppSettings;
class CCamScanWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
class QToolButton;
class QWebPage;
class Script;

// The "Add" window's content: the user types a title or author, an ISBN or barcode number, or
// holds a barcode to the webcam; once the entries have stayed the same for a moment the chosen
// source is searched and the results are listed with their covers. "Auto-Add" (or a double
// click) loads the chosen result and builds a new item through the collection's field mapping;
// "Manual" builds one from the typed texts alone. The caller reads newItem and resultCode.
class CAddDlg : public CParserTools
{
    Q_OBJECT
public:
    CAddDlg(CDataFile *data, CAppSettings *settings, QWidget *parent);
    ~CAddDlg() override;

    void loadCollectPage(const QString &url) override { slotLoadCollectPage(url); }

    // The code entry's text as a search code: an ISBN-13, an ISBN-10 (its last character may
    // be X) or any 10 or 13 digits, with hyphens and blanks dropped; empty otherwise.
    static QString normaliseCode(const QString &text);
    // The address of a result page: the prefix followed by the words of the query, each
    // percent-encoded, joined by "+".
    static QString searchAddress(const QString &prefix, const QStringList &words);

    // Limits of the item load (20000 ms) and of each result picture of the engine (5000 ms);
    // tests shorten them.
    static void setItemTimeout(int ms);
    static int itemTimeout();

    int resultCode = -1;
    int tickTimer = -1;
    QWebPage *searchPage = nullptr;
    QWebPage *itemPage = nullptr;
    QString lastTitle;
    QString lastCode;
    QString pendingTitle;
    QString pendingCode;
    int stableTicks = 0;
    bool queryChanged = false;
    bool listing = false;
    bool addRequested = false;
    Script *script = nullptr;

    // The widgets, for the window's callers and tests.
    QLineEdit *titleEdit = nullptr;
    QLineEdit *codeEdit = nullptr;
    QPushButton *titleClear = nullptr;
    QPushButton *codeClear = nullptr;
    QToolButton *autoAddButton = nullptr;
    QToolButton *manualButton = nullptr;
    QToolButton *searchDiscButton = nullptr;
    QToolButton *settingsButton = nullptr;
    CCamScanWidget *camera = nullptr;
    QListWidget *resultList = nullptr;
    QComboBox *sourceList = nullptr;
    QComboBox *localisationList = nullptr;

signals:
    void signalNextStep();
    void addedEnd();

public slots:
    void getFields(const QString &script);
    void getFields();
    void OnExit();
    void OnHide();
    void OnAdd();
    void OnManual();
    void OnSearch();
    void OnCodeReady(const QString &code);
    void OnItemDoubleClicked(QListWidgetItem *item);
    void pageFinished(bool ok);
    void ppageFinished(bool ok);
    void slotLoadCollectPage(const QString &address);
    void ppageTimeout();
    void slotParserSel(int index);
    void slotParserSel(const QString &unused, const QString &localisation);
    void slotParserSave(int index);
    void slotOpenParserSet();

private slots:
    void searchResult(const QStringList &pictures,
                      const QStringList &texts,
                      const QStringList &keys);
    void statusMes(const QString &text);
    void finish(bool busy);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const QString &text) const;
    void initSources();
    void disableControls();
    void enableControls();
    void setControlsEnabled(bool on);
    void startSearch(const QString &title, const QString &code);
    void showLine(const QString &text);
    void addResultRow(const QString &text, const QPixmap &picture);
    bool engineRoad() const;
    int pageEntryIndex() const;
    QString pageEntryLabel() const;
    QString selectionScript();
    // Tells the user that the item could not be read (why, when known) and lets them search again.
    void itemLoadFailed(const QString &reason = QString());
    void fillLocalisations(const QString &wanted);
    void closeWindow();

    CAppSettings *settings;
    QLabel *titleLabel = nullptr;
    QLabel *codeLabel = nullptr;
    QLabel *sourceLabel = nullptr;
    QLabel *localisationLabel = nullptr;
    QString windowTitleText;
    QPixmap placeholder;
    QTimer *itemTimer = nullptr;
    bool loadingItem = false;
    // The last search could not reach the site: the next change of the inputs forgets it, so
    // that the same words, once stable again, ask the site again.
    bool searchFailed = false;
    bool dragging = false;
    int pressX = 0;
    int pressY = 0;
};
