#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CReportCanvas;
class CWCLContainer;
class CWCLItem;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
struct sReportItem;
struct sReportPage;

// The checklist wizard (kind 0: one line per item, fields side by side, lines in columns) and
// the cards wizard (kind 1: a grid of cards with the item's pictures and fields). The user
// drags the fields to print from "Available fields" into "Field order"; OK lays out a report
// of one page that repeats while items remain and one block per item, and saves it as a new
// report file in the collection's report folder.
class CWizardContentList : public QWidget
{
    Q_OBJECT
public:
    enum { KIND_CHECKLIST = 0, KIND_CARDS = 1 };
    enum { LIST_ORDER = 0, LIST_AVAILABLE = 1 };

    CWizardContentList(CDataFile *collection, CAppSettings *settings, int kind, QWidget *window);

    // The layout grid of 7.5 report units.
    static int snapX(double v);
    static int snapY(double v);
    static int cellsToUnits(double n);
    static int unitsToCells(double v);

    void fillAvailableFields();
    void clearSelection();
    void setupWindow();
    sReportItem *addFieldElement(const QPoint &p,
                                 int field,
                                 sReportPage *page,
                                 CReportCanvas *canvas,
                                 const QSize &size,
                                 int imageNumber);
    sReportItem *addFieldElementAtCells(int cx,
                                        int cy,
                                        int field,
                                        sReportPage *page,
                                        CReportCanvas *canvas,
                                        const QSize &size,
                                        int imageNumber);
    // Lays the report out on the canvas from the current choices; false when "Field order"
    // is empty.
    bool buildReport(CReportCanvas *canvas);
    // The first "wizard_report" + N + ".fsr" that is free in the folder, or empty.
    static QString freeReportName(const QString &folder);
    // The chips of a list in order, without the gap.
    QList<CWCLItem *> chipsOf(int list) const;

    int kind;
    CDataFile *collection;
    CAppSettings *settings;
    QList<CWCLContainer *> lists;
    CWCLItem *selectedChip = nullptr;
    int resultCode = -1;
    QString reportPath;
    // The last Image List field of the collection; -1 when it has none (no pictures then).
    int pictureField = -1;
    int canvasGridX = 10;
    int canvasGridY = 10;
    double gridX = 7.5;
    double gridY = 7.5;
    QSizeF pageSize = QSizeF(863.6, 1117.6);
    QString pageTitle;

    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QComboBox *titleCombo = nullptr;
    QSpinBox *columnsBox = nullptr;
    QSpinBox *rowsBox = nullptr;
    QCheckBox *dateBox = nullptr;
    QCheckBox *pageNumbersBox = nullptr;
    QPushButton *pageSettingsButton = nullptr;
    QSpinBox *lineHeightBox = nullptr;
    QComboBox *layoutCombo = nullptr;
    QSpinBox *imagesBox = nullptr;

signals:
    void signalPress();

public slots:
    void OnOk();
    void OnExit();
    void OnItemSelected(void *chip);
    void slotOnListSetting();
    void slotOnTitle(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString caption(const char *text) const;
    void buildChecklist(CReportCanvas *canvas, int ox, int oy, int R, int L);
    void buildCards(CReportCanvas *canvas, int ox, int oy, int L);
};
