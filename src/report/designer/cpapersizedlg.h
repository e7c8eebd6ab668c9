#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CAppSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Content of the page properties dialog: a title, a size in inches or millimetres picked
// freely or from a table of paper sizes, and for pages how often the page repeats. The caller
// fills the fields before running the window and reads title, width, height and pages after
// it when result is 0.
class CPaperSizeDlg : public QWidget
{
    Q_OBJECT
public:
    enum PAPER_MODE { PAPER_CARD = 1, PAPER_PAGE = -5 };

    struct paperSize
    {
        QString name;
        double width = 0.0;
        double height = 0.0;
        int unit = 0; // 0 inches, 1 mm
        bool notAPaper = true;
    };

    CPaperSizeDlg(CAppSettings *settings, QWidget *parent, bool sizeOnly, int mode);

    // Selects the paper row and orientation that match the size in the fields.
    void matchPaperSize();
    // Replaces the size fields by the "Pages" combo (0 = all).
    void addPagesCombo();

    // Card sizes are whole numbers of 1.18 page units; these bounds keep a card between a
    // tenth of an inch and 50 inches like every other page.
    static constexpr int minCardSteps = 9;
    static constexpr int maxCardSteps = 4305;

    QList<paperSize> papers;
    CAppSettings *settings;
    QString windowTitleText;
    int mode;
    bool sizeOnly;
    int result = -1;
    int unitIndex = 0;
    // The accepted size in inches.
    double widthInches = 8.5;
    double heightInches = 11.0;
    int pages = 0;

    QPushButton *okButton;
    QPushButton *cancelButton;
    QLabel *titleLabel;
    QLabel *sizeLabel;
    QLabel *xLabel;
    QLineEdit *titleEdit;
    QLineEdit *widthEdit;
    QLineEdit *heightEdit;
    QComboBox *paperCombo;
    QComboBox *orientationCombo;
    QComboBox *unitsCombo;
    QComboBox *pagesCombo = nullptr;

public slots:
    void OnOk();
    void OnCancel();
    void OnExit();
    void OnPSCombo(int index);
    void OnOrientationCombo(int index);
    void OnUnitsCombo(int index);
    void OnTextChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString caption(const char *text) const;
    void connectSignals();
    void disconnectSignals();
    void closeWindow();
    static double fieldNumber(const QLineEdit *edit);
};
