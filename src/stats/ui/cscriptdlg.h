#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

class CAppSettings;
class CSDLItem;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// Content of the editor of a data set's formula ("Edit Formula", chip kind 13) or script
// ("Edit Script", kind 14): the text with lists of the fields and functions that a double
// click inserts. In script mode "Run" runs the text over the collection and prints the outcome
// in the console. Only "Ok" changes the chip, and only its script text.
class CScriptDlg : public QWidget
{
    Q_OBJECT
public:
    CScriptDlg(CDataFile *dataFile, CAppSettings *settings, CSDLItem *chip, QWidget *parent);

    // Lists the fields the text can name ("f_" + key), an empty row, "Total" and, for a
    // formula, "Item ID".
    void fillFieldList(const QVector<CDataFile::sfielddata> &fields);
    // Styles, title, size and position of the window.
    void applyStyles();
    // The texts of the Functions list, in order, for either mode.
    static QStringList functionTexts(bool scriptMode);
    bool isScriptMode() const;
    QSize contentSize() const;

    QString title;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QListWidget *fieldList;
    QListWidget *functionList;
    QPlainTextEdit *textEdit;
    QPlainTextEdit *console = nullptr;
    QLabel *promptLabel;
    QLabel *fieldsLabel;
    QLabel *functionsLabel;
    QLabel *consoleLabel = nullptr;
    QPushButton *clearButton;
    QPushButton *runButton = nullptr;
    CAppSettings *settings;
    const CTranslationTable *translations;
    CDataFile *dataFile;
    CSDLItem *chip;
    // 0 from construction whichever button closes the window.
    int result = 0;

public slots:
    void OnOk();
    void OnExit();
    void OnHide();
    void OnClear();
    void OnItemDoubleClicked(QListWidgetItem *item);
    void OnOpsDoubleClicked(QListWidgetItem *item);
    void slotRunScript();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString tr2(const char *text) const;
    void placeWidgets();

    bool dragging = false;
    QPoint pressPosition;
};
