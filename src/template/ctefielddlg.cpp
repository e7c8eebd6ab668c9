#include "ctefielddlg.h"

#include "cappsettings.h"
#include "cformuladlg.h"
#include "cformuladlgwin.h"
#include "cinfodlgwin.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const int DialogWidth = 440;
const int DialogHeight = 525;

} // namespace

CTEFieldDlg::CTEFieldDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , dataFile(dataFile)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
{
    okButton = new QPushButton(tr2("Ok"), this);
    okButton->resize(80, 20);
    cancelButton = new QPushButton(tr2("Cancel"), this);
    cancelButton->resize(80, 20);
    typeBox = new QComboBox(this);
    typeBox->resize(212, 28);
    titleAlignBox = new QComboBox(this);
    titleAlignBox->setGeometry(10, 175, 92, 23);
    valueAlignBox = new QComboBox(this);
    valueAlignBox->setGeometry(107, 175, 92, 23);
    for (QComboBox *box : {titleAlignBox, valueAlignBox}) {
        box->addItem(tr2("None"), QStringLiteral("none"));
        box->addItem(tr2("Left"), QStringLiteral("left"));
        box->addItem(tr2("Right"), QStringLiteral("right"));
        box->addItem(tr2("Center"), QStringLiteral("center"));
    }
    valuesEdit = new QPlainTextEdit(this);
    valuesEdit->resize(190, 255);
    titleEdit = new QLineEdit(this);
    titleEdit->resize(190, 28);
    idEdit = new QLineEdit(this);
    idEdit->resize(190, 28);
    currencyBox = new QCheckBox(tr2("is Currency"), this);
    currencyBox->resize(190, 25);
    formulaButton = new QPushButton(tr2("Edit Formula"), this);
    formulaButton->resize(120, 30);
    previewBox = new QLabel(this);
    previewBox->resize(212, 150);
    auto caption = [this](const char *text, int w, int h) {
        auto *label = new QLabel(tr2(text) + QLatin1Char(':'), this);
        if (w > 0)
            label->resize(w, h);
        return label;
    };
    titleCaption = caption("Title", 140, 20);
    idCaption = caption("ID", 140, 20);
    previewCaption = caption("Preview", 212, 20);
    typeCaption = caption("Type", 140, 20);
    titleAlignCaption = caption("Alignment", 140, 20);
    predefinedCaption = caption("Predefined", 140, 20);
    valueAlignCaption = caption("Alignment", 140, 20);
    valuesCaption = caption("Values", 140, 20);
    fieldNameCaption = caption("Field Name", 0, 0);
    fieldValueCaption = caption("Field Value", 0, 0);
    predefinedList = new QListWidget(this);
    predefinedList->resize(212, 195);
    predefinedList->setMovement(QListView::Static);
    predefinedList->setFlow(QListView::TopToBottom);
    predefinedList->setViewMode(QListView::ListMode);
    predefinedList->setSelectionMode(QAbstractItemView::SingleSelection);
    titleFontButton = new QPushButton(tr2("Font"), this);
    titleFontButton->resize(44, 20);
    titleColorButton = new QPushButton(tr2("Color"), this);
    titleColorButton->resize(44, 20);
    valueFontButton = new QPushButton(tr2("Font"), this);
    valueFontButton->resize(44, 20);
    valueColorButton = new QPushButton(tr2("Color"), this);
    valueColorButton->resize(44, 20);

    connect(okButton, &QPushButton::clicked, this, &CTEFieldDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CTEFieldDlg::OnCancel);
    connect(typeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTEFieldDlg::updateStyle);
    connect(formulaButton, &QPushButton::clicked, this, &CTEFieldDlg::OnEditFormula);
    connect(titleFontButton, &QPushButton::clicked, this, &CTEFieldDlg::onTitleFont);
    connect(titleColorButton, &QPushButton::clicked, this, &CTEFieldDlg::onTitleColor);
    connect(valueFontButton, &QPushButton::clicked, this, &CTEFieldDlg::onEditFont);
    connect(valueColorButton, &QPushButton::clicked, this, &CTEFieldDlg::onEditColor);

    fillPredefinedFields();
    predefinedList->addItem(tr2("Custom"));
    for (const CDataFile::sfielddata &record : qAsConst(predefinedFields))
        predefinedList->addItem(record.secondTitle);
    predefinedList->setCurrentRow(0);
    connect(predefinedList, &QListWidget::itemSelectionChanged, this, &CTEFieldDlg::OnFieldChanged);

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, 1, 0);
        theme->applyStyle(okButton, 1, 23);
        theme->applyStyle(cancelButton, 1, 24);
        for (QComboBox *box : {typeBox, titleAlignBox, valueAlignBox})
            theme->applyStyle(box, 1, 14);
        for (QWidget *edit : std::initializer_list<QWidget *>{valuesEdit, titleEdit, idEdit})
            theme->applyStyle(edit, 1, 10);
        theme->applyStyle(currencyBox, 1, 18);
        for (QPushButton *button : {formulaButton, titleFontButton, titleColorButton,
                                    valueFontButton, valueColorButton})
            theme->applyStyle(button, 1, 1);
        for (QLabel *label : {previewBox, titleCaption, idCaption, previewCaption, typeCaption,
                              titleAlignCaption, predefinedCaption, valueAlignCaption,
                              valuesCaption, fieldNameCaption, fieldValueCaption})
            theme->applyStyle(label, 1, 9);
        theme->applyStyle(predefinedList, 1, 17);
    }
    // Sized in the font their style gives them, so they are not cut short.
    fieldNameCaption->ensurePolished();
    fieldNameCaption->adjustSize();
    fieldValueCaption->ensurePolished();
    fieldValueCaption->adjustSize();
    const QSize size(DialogWidth, DialogHeight);
    resize(size);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, tr2("Edit"), size.width(), size.height());
        centreWindowOver(window,
                         window->parentWidget() ? window->parentWidget()->window() : nullptr,
                         size);
    }
    placeWidgets();
    idEdit->setEnabled(false);
}

QString CTEFieldDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

int CTEFieldDlg::currentType() const
{
    const int index = typeBox->currentIndex();
    // A field whose type is not offered keeps its own type.
    if (index < 0 || index >= typeCodes.size())
        return field.type;
    return typeCodes.at(index);
}

void CTEFieldDlg::initFromField()
{
    disconnect(titleAlignBox, nullptr, this, nullptr);
    disconnect(valueAlignBox, nullptr, this, nullptr);
    typeBox->clear();
    for (const int code : qAsConst(typeCodes))
        typeBox->addItem(CDataFile::getTypeName(code));
    showField();
    updateStyle();
    titleAlignBox->setCurrentIndex(
            alignmentIndex(field.options.value(QStringLiteral("Title/Align"))));
    valueAlignBox->setCurrentIndex(alignmentIndex(field.options.value(QStringLiteral("Edit/Align"))));
    connect(titleAlignBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTEFieldDlg::OnCurrentAlignTitle);
    connect(valueAlignBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTEFieldDlg::OnCurrentAlignField);
}

void CTEFieldDlg::showField()
{
    titleEdit->setText(field.title);
    typeBox->setCurrentIndex(typeCodes.indexOf(field.type));
    if (field.type == CDataFile::FT_IMAGELIST || field.type == CDataFile::FT_AUTHORS
        || field.key == QLatin1String("title")) {
        typeBox->setEnabled(false);
        predefinedList->setEnabled(false);
    }
    QString values;
    for (const QString &value : qAsConst(field.values))
        values += value + QStringLiteral("\r\n");
    valuesEdit->setPlainText(values);
    idEdit->setText(field.key);
    if (field.type == CDataFile::FT_INTEGER || field.type == CDataFile::FT_NUMBER
        || field.type == CDataFile::FT_FORMULA)
        currencyBox->setChecked(field.flags & 1);
    if (field.type == CDataFile::FT_FORMULA) {
        formulaButton->show();
        formulaButton->raise();
    } else {
        formulaButton->hide();
    }
}

void CTEFieldDlg::applyPredefinedField()
{
    const int row = predefinedList->currentRow();
    if (row < 0 || row > predefinedFields.size())
        return;
    QString candidate;
    bool suggest = false;
    if (row > 0) {
        const CDataFile::sfielddata &record = predefinedFields.at(row - 1);
        field.title = record.title;
        field.type = record.type;
        field.values = record.values;
        field.flags = record.flags;
        field.style = record.style;
        field.options = record.options;
        if (idEdit->isEnabled()) {
            candidate = record.key;
            if (!takenKeys.contains(candidate))
                field.key = candidate;
            else
                suggest = true;
        }
    } else {
        candidate = field.key;
        suggest = takenKeys.contains(candidate);
    }
    if (suggest) {
        static const QRegularExpression digits(QStringLiteral("\\d"));
        candidate.remove(digits);
        for (int n = 2; n <= 999; ++n) {
            const QString key = candidate + QString::number(n);
            if (!takenKeys.contains(key)) {
                field.key = key;
                break;
            }
        }
    }
    showField();
}

void CTEFieldDlg::OnFieldChanged()
{
    const int row = predefinedList->currentRow();
    if (row > 0 && row <= predefinedFields.size()) {
        applyPredefinedField();
        updateStyle();
    }
}

void CTEFieldDlg::showError(const char *text, QWidget *focus)
{
    if (focus)
        focus->setFocus();
    CInfoDlgWin::message(tr2("Error"), tr2(text), settings, this);
    if (focus)
        focus->setFocus();
}

void CTEFieldDlg::OnOk()
{
    field.type = currentType();
    field.title = titleEdit->text().simplified().left(128);
    if (field.title.isEmpty()) {
        showError("Wrong name!", titleEdit);
        return;
    }
    if (idEdit->isEnabled()) {
        const QString candidate = idEdit->text().toLower();
        bool isNumber = false;
        candidate.trimmed().toInt(&isNumber, 10);
        if (isNumber) {
            showError("ID should not be a number!", idEdit);
            return;
        }
        QString key;
        for (const QChar c : candidate) {
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
                key += c;
        }
        key = key.left(32);
        if (key.isEmpty()) {
            showError("Wrong ID!", idEdit);
            return;
        }
        if (takenKeys.contains(key)) {
            showError("ID already exists!", idEdit);
            return;
        }
        field.key = key;
    }
    if (field.type != CDataFile::FT_FORMULA) {
        QVector<QString> values;
        const QStringList lines = valuesEdit->toPlainText().split(QLatin1Char('\n'),
                                                                  Qt::SkipEmptyParts);
        for (const QString &line : lines)
            values.append(line.trimmed());
        field.values = values;
    }
    if (field.type == CDataFile::FT_INTEGER || field.type == CDataFile::FT_NUMBER
        || field.type == CDataFile::FT_FORMULA) {
        if (currencyBox->isChecked())
            field.flags |= 1;
        else
            field.flags &= ~1;
    }
    result = 0;
    if (parentWidget())
        parentWidget()->close();
}

void CTEFieldDlg::OnCancel()
{
    result = -1;
    if (parentWidget())
        parentWidget()->close();
}

void CTEFieldDlg::OnEditFormula()
{
    const QString formula = field.values.isEmpty() ? QString() : field.values.first();
    CFormulaDlgWin window(dataFile, settings, -1, this);
    window.content->formulaEdit->setPlainText(formula);
    window.content->setDefaultButton->hide();
    window.content->defaultButton->hide();
    if (templateFields)
        window.content->fillFieldList(*templateFields);
    window.exec();
    if (window.content->accepted == 1) {
        field.values.clear();
        field.values.append(window.content->formulaEdit->toPlainText().trimmed());
    }
}

void CTEFieldDlg::placeWidgets()
{
    const int w = width();
    const int h = height();
    okButton->move(w / 2 - 90, h - 30);
    cancelButton->move(w / 2 + 10, h - 30);
    typeBox->move(215, 30);
    valuesEdit->move(10, 222);
    titleEdit->move(10, 30);
    idEdit->move(10, 80);
    currencyBox->move(215, 58);
    formulaButton->move(40, 275);
    previewBox->move(215, 105);
    titleCaption->move(10, 10);
    idCaption->move(10, 60);
    previewCaption->move(215, 85);
    typeCaption->move(215, 10);
    titleAlignCaption->move(10, 155);
    predefinedCaption->move(215, 260);
    valueAlignCaption->move(110, 155);
    valuesCaption->move(10, 200);
    fieldNameCaption->move(10, 115);
    fieldValueCaption->move(111, 115);
    predefinedList->move(215, 280);
    titleFontButton->move(10, 135);
    titleColorButton->move(57, 135);
    valueFontButton->move(109, 135);
    valueColorButton->move(156, 135);
}

void CTEFieldDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CTEFieldDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    placeWidgets();
}
