#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QVector>
#include <QWidget>

class CAppSettings;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// Content of the "Edit Formula" window: the formula text with lists of the fields and
// functions that a double click inserts. From the item editor it can also make the text the
// default formula of its field. It edits text only; the formula runs when items are computed.
class CFormulaDlg : public QWidget
{
    Q_OBJECT
public:
    CFormulaDlg(CDataFile *dataFile, CAppSettings *settings, int fieldIndex, QWidget *parent);

    // Lists the fields a formula can read ("f_" + key), then an empty row and "Item ID".
    void fillFieldList(const QVector<CDataFile::sfielddata> &fields);
    // The texts of the Functions list, in order.
    static QStringList functionTexts();

    CDataFile *dataFile;
    CAppSettings *settings;
    const CTranslationTable *translations;
    int fieldIndex;
    int accepted = 0;
    QPlainTextEdit *formulaEdit;
    QListWidget *fieldList;
    QListWidget *functionList;
    QLabel *promptLabel;
    QLabel *fieldsLabel;
    QLabel *functionsLabel;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QPushButton *clearButton;
    QPushButton *defaultButton;
    QPushButton *setDefaultButton;

public slots:
    void OnExit();
    void OnOk();
    void OnItemDoubleClicked(QListWidgetItem *item);
    void OnOpsDoubleClicked(QListWidgetItem *item);
    void OnApplyToDB();
    void OnClear();
    void OnDefaultBut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const char *text) const;
    // The edited field when it is a Formula field of the collection, else null.
    CDataFile::sfielddata *formulaField() const;
    void insertText(const QString &text);
    void placeWidgets();
};
