#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QFont>
#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

class CAppSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Content of the field properties dialog: one field's title, key, type, value list, currency
// flag, formula and the style of its name and value, or a ready-made field from the
// catalogue of predefined fields.
class CTEFieldDlg : public QWidget
{
    Q_OBJECT
public:
    CTEFieldDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    // The 34 predefined fields, always the same and in the same order.
    void fillPredefinedFields();
    void initFromField();
    void showField();
    void applyPredefinedField();
    // The offered type code at the type box's current entry, or the field's own type when
    // the box has none.
    int currentType() const;

    CDataFile *dataFile;
    CAppSettings *settings;
    const CTranslationTable *translations;
    QList<int> typeCodes;
    CDataFile::sfielddata field;
    QVector<CDataFile::sfielddata> predefinedFields;
    QStringList takenKeys;
    const QVector<CDataFile::sfielddata> *templateFields = nullptr;
    int result = -1;

    QPushButton *okButton;
    QPushButton *cancelButton;
    QComboBox *typeBox;
    QComboBox *titleAlignBox;
    QComboBox *valueAlignBox;
    QPlainTextEdit *valuesEdit;
    QLineEdit *titleEdit;
    QLineEdit *idEdit;
    QCheckBox *currencyBox;
    QPushButton *formulaButton;
    QLabel *previewBox;
    QLabel *titleCaption;
    QLabel *idCaption;
    QLabel *previewCaption;
    QLabel *typeCaption;
    QLabel *titleAlignCaption;
    QLabel *predefinedCaption;
    QLabel *valueAlignCaption;
    QLabel *valuesCaption;
    QLabel *fieldNameCaption;
    QLabel *fieldValueCaption;
    QListWidget *predefinedList;
    QPushButton *titleFontButton;
    QPushButton *titleColorButton;
    QPushButton *valueFontButton;
    QPushButton *valueColorButton;

public slots:
    void OnCancel();
    void OnOk();
    void OnItemTypeChanged(int);
    void OnFieldChanged();
    void OnEditFormula();
    void updateStyle();
    void OnCurrentAlignTitle(int index);
    void OnCurrentAlignField(int index);

private slots:
    void onTitleFont();
    void onTitleColor();
    void onEditFont();
    void onEditColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const char *text) const;
    void showError(const char *text, QWidget *focus);
    void chooseFont(const QString &key);
    void chooseColour(const QString &key);
    void setAlignmentOption(const QString &key, int index);
    void placeWidgets();
};

// "left", "right" and "center" as Qt alignment flags; anything else gives none.
Qt::Alignment alignmentFromWord(const QString &word);
// The index of an alignment word in the alignment boxes (0 for none).
int alignmentIndex(const QString &word);
