#pragma once

#include "cparsertools.h"
#include "parserfieldmap.h"

#include <QColor>
#include <QString>
#include <QVariant>

class CAppSettings;
class CDataGrid;
class CStorage;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWebPage;
class Script;
class iconDelegate;

// The "Book Updater" content: refreshes the items selected in the collection grid from a
// source, one after another, by the key in their "id" field. Each row is coloured by what
// happened to its item: green written, pink-red not found, orange no key, pink time-out.
class CBookUpdateDlg : public CParserTools
{
    Q_OBJECT
public:
    enum Outcome { Written = 0, NotFound = 1, NoKey = 2, TimedOut = 3 };

    CBookUpdateDlg(CDataFile *data,
                   CAppSettings *settings,
                   QTableWidget *collectionGrid,
                   CStorage *storage,
                   QWidget *parent);
    ~CBookUpdateDlg() override;

    static QColor outcomeColour(int outcome);
    // Why a row was coloured so, shown as the tool tip of its cells.
    QString outcomeReason(int outcome) const;
    // Set when the source could not be reached for the item being processed.
    bool unreachable = false;
    // The limit of every wait of a run (30000 ms); tests shorten it.
    static void setWaitTimeout(int ms);

    int updateRan = 0;
    int outcome = Written;
    bool running = false;
    // True once an update changed a value of an item.
    bool changedItems = false;
    Script *engine = nullptr;
    CParserData package;
    int entryIndex = 0;
    int recordIndex = -1;
    QWebPage *page = nullptr;
    QString sourcePrefix;

    CDataGrid *grid = nullptr;
    QComboBox *sourceCombo = nullptr;
    QComboBox *localisationCombo = nullptr;
    QCheckBox *autoSource = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *closeButton = nullptr;
    QToolButton *settingsButton = nullptr;

signals:
    void signalFieldUpdated();
    // Internal: the wait of the current step may end.
    void stepDone();

public slots:
    void OnExit();
    void OnHide();
    void OnOk();
    void pageFinished();
    void imreplyFinished(QNetworkReply *reply);
    void slotTimeOut();
    void slotParserSel(int index);
    void slotParserSave(int index);
    void slotOpenParserSet();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const QString &text) const;
    void setupColumns();
    void fillRow(int row, int record);
    void setCell(int row, int column, int record, const QVariant &key, const QString &text);
    void fillLocalizations(const QString &wanted);
    void applyStyles();
    void startRun();
    void stopRun();
    bool waitFor(QObject *sender, const char *signal);
    void runPageRoad(const QString &key);
    void runEngineRoad(const QString &source, const QString &localisation, const QString &key);
    void writeFoundValues();
    void newEngine();
    bool engineRoad(const QString &source) const;
    bool pageRoad(const QString &source, const QString &localisation) const;
    int pageEntry(const QString &source, const QString &localisation) const;
    QString pageParserEntry() const;
    void colourRow(int row, const QColor &colour);

    CStorage *storage;
    CAppSettings *settings;
    QLabel *sourceLabel = nullptr;
    QLabel *localisationLabel = nullptr;
    iconDelegate *imageDelegate = nullptr;
    QString titleText;
    bool dragging = false;
    int pressX = 0;
    int pressY = 0;
    QStringList engineIds;
    // The mapping of the run, read once when the run writes its first values.
    QList<ParserFieldMap> runMapping;
    bool runMappingRead = false;
};
