#include "cformuladlg.h"

#include "cappsettings.h"
#include "cinfodlgwin.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const int DialogWidth = 500;
const int DialogHeight = 380;

void makePlainList(QListWidget *list)
{
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::TopToBottom);
    list->setMovement(QListView::Static);
}

} // namespace

CFormulaDlg::CFormulaDlg(CDataFile *dataFile, CAppSettings *settings, int fieldIndex, QWidget *parent)
    : QWidget(parent)
    , dataFile(dataFile)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , fieldIndex(fieldIndex)
{
    promptLabel = new QLabel(
            tr2("Type formula (double click on lists to insert fields/functions):"), this);
    formulaEdit = new QPlainTextEdit(this);
    formulaEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    clearButton = new QPushButton(tr2("Clear"), this);
    defaultButton = new QPushButton(tr2("Default"), this);
    defaultButton->setToolTip(tr2("Use default DB formula"));
    setDefaultButton = new QPushButton(tr2("Set Default"), this);
    setDefaultButton->setToolTip(tr2("Set current formula as Default for this DB field"));
    fieldsLabel = new QLabel(tr2("Fields"), this);
    fieldList = new QListWidget(this);
    functionsLabel = new QLabel(tr2("Functions"), this);
    functionList = new QListWidget(this);
    makePlainList(fieldList);
    makePlainList(functionList);
    okButton = new QPushButton(tr2("Ok"), this);
    cancelButton = new QPushButton(tr2("Cancel"), this);

    accepted = 0;
    functionList->addItems(functionTexts());
    if (dataFile)
        fillFieldList(dataFile->fields);

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, 1, 0);
        theme->applyStyle(okButton, 1, 23);
        theme->applyStyle(cancelButton, 1, 24);
        theme->applyStyle(fieldList, 1, 12);
        theme->applyStyle(functionList, 1, 12);
        for (QLabel *label : {promptLabel, fieldsLabel, functionsLabel})
            theme->applyStyle(label, 1, 9);
        for (QPushButton *button : {setDefaultButton, clearButton, defaultButton})
            theme->applyStyle(button, 1, 1);
        theme->applyStyle(formulaEdit, 1, 10);
    }

    const QSize size(DialogWidth, DialogHeight);
    resize(size);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, tr2("Edit Formula"), size.width(), size.height());
        // Centred over the window of whoever opened it (the dialog that holds the opener).
        QWidget *opener = window->parentWidget();
        QWidget *over = opener ? (opener->parentWidget() ? opener->parentWidget() : opener)
                               : nullptr;
        centreWindowOver(window, over ? over->window() : nullptr, size);
    }
    placeWidgets();

    connect(okButton, &QPushButton::clicked, this, &CFormulaDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CFormulaDlg::OnExit);
    connect(setDefaultButton, &QPushButton::clicked, this, &CFormulaDlg::OnApplyToDB);
    connect(clearButton, &QPushButton::clicked, this, &CFormulaDlg::OnClear);
    connect(defaultButton, &QPushButton::clicked, this, &CFormulaDlg::OnDefaultBut);
    connect(fieldList, &QListWidget::itemDoubleClicked, this, &CFormulaDlg::OnItemDoubleClicked);
    connect(functionList, &QListWidget::itemDoubleClicked, this, &CFormulaDlg::OnOpsDoubleClicked);
}

QString CFormulaDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

QStringList CFormulaDlg::functionTexts()
{
    return {QStringLiteral("+"),           QStringLiteral("-"),
            QStringLiteral("*"),           QStringLiteral("/"),
            QStringLiteral("%"),           QString(),
            QStringLiteral("("),           QStringLiteral(")"),
            QString(),                     QStringLiteral("Math.abs()"),
            QStringLiteral("Math.ceil()"), QStringLiteral("Math.floor()"),
            QStringLiteral("Math.round()"), QStringLiteral("Math.sqrt()"),
            QStringLiteral("Math.max(,)"), QStringLiteral("Math.min(,)"),
            QStringLiteral("Math.pow(,)"), QStringLiteral("Math.log()"),
            QStringLiteral("Math.exp()"),  QStringLiteral("Math.cos()"),
            QStringLiteral("Math.sin()"),  QStringLiteral("Math.tan()"),
            QString(),                     QStringLiteral("Math.E"),
            QStringLiteral("Math.PI"),     QStringLiteral("Math.SQRT2")};
}

void CFormulaDlg::fillFieldList(const QVector<CDataFile::sfielddata> &fields)
{
    fieldList->clear();
    for (const CDataFile::sfielddata &field : fields) {
        switch (field.type) {
        case CDataFile::FT_NUMBER:
        case CDataFile::FT_INTEGER:
        case CDataFile::FT_DATE:
        case CDataFile::FT_STRING:
        case CDataFile::FT_CATEGORY:
        case CDataFile::FT_RATING: {
            auto *row = new QListWidgetItem(translate(translations, field.title), fieldList);
            row->setData(Qt::UserRole, QStringLiteral("f_") + field.key);
            break;
        }
        default:
            break;
        }
    }
    new QListWidgetItem(QString(), fieldList);
    auto *itemId = new QListWidgetItem(tr2("Item ID"), fieldList);
    itemId->setData(Qt::UserRole, QStringLiteral("item_id"));
}

void CFormulaDlg::insertText(const QString &text)
{
    formulaEdit->insertPlainText(text);
}

void CFormulaDlg::OnItemDoubleClicked(QListWidgetItem *item)
{
    if (!item || item->text().isEmpty())
        return;
    insertText(item->data(Qt::UserRole).toString());
}

void CFormulaDlg::OnOpsDoubleClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    insertText(item->text());
}

CDataFile::sfielddata *CFormulaDlg::formulaField() const
{
    if (!dataFile || fieldIndex < 0 || fieldIndex >= dataFile->fields.size())
        return nullptr;
    CDataFile::sfielddata &field = dataFile->fields[fieldIndex];
    return field.type == CDataFile::FT_FORMULA ? &field : nullptr;
}

void CFormulaDlg::OnClear()
{
    formulaEdit->clear();
}

void CFormulaDlg::OnDefaultBut()
{
    const CDataFile::sfielddata *field = formulaField();
    if (!field)
        return;
    formulaEdit->setPlainText(field->values.isEmpty() ? QString() : field->values.first());
}

void CFormulaDlg::OnApplyToDB()
{
    if (CInfoDlgWin::question(tr2("Warning"), tr2("Set this formula as Default?"), settings, this)
        != 0)
        return;
    CDataFile::sfielddata *field = formulaField();
    if (!field)
        return;
    field->values.clear();
    field->values.append(formulaEdit->toPlainText().trimmed());
    dataFile->recalcAllFormulas = 1;
}

void CFormulaDlg::OnOk()
{
    const CDataFile::sfielddata *field = formulaField();
    if (field && !field->values.isEmpty()
        && formulaEdit->toPlainText().trimmed() == field->values.first())
        formulaEdit->clear();
    accepted = 1;
    if (parentWidget())
        parentWidget()->close();
}

void CFormulaDlg::OnExit()
{
    if (parentWidget())
        parentWidget()->close();
}

void CFormulaDlg::placeWidgets()
{
    const int w = width();
    const int h = height();
    promptLabel->setGeometry(10, 10, 480, 20);
    formulaEdit->setGeometry(10, 30, w - 20, 80);
    clearButton->setGeometry(10, 115, 100, 25);
    defaultButton->setGeometry(120, 115, 100, 25);
    setDefaultButton->setGeometry(w - 160, 115, 150, 25);
    fieldsLabel->setGeometry(10, 150, 200, 20);
    fieldList->setGeometry(10, 170, 230, 170);
    functionsLabel->setGeometry(260, 150, 200, 20);
    functionList->setGeometry(260, 170, 230, 170);
    okButton->setGeometry(w / 2 - 90, h - 30, 80, 20);
    cancelButton->setGeometry(w / 2 + 10, h - 30, 80, 20);
}

void CFormulaDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CFormulaDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    placeWidgets();
}
