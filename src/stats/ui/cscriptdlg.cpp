/*
 * Builds and runs the editor content for one chip's formula or script, which a parent window
 * hosts. The chip's kind picks the mode, and the mode decides which widgets exist, what the two
 * lists offer and where everything sits. The constructor copies the chip's script into the text
 * box, fills the lists, then styles and places the widgets. From there edits live in the text box
 * alone: double clicks insert into it, a run reads it, and OnOk writes it back to the chip.
 * Closing, moving and minimizing act on the parent window, so those steps are skipped when there
 * is no parent.
 */
#include "cscriptdlg.h"

#include "cappsettings.h"
#include "cinterfacescriptdb.h"
#include "csdlitem.h"
#include "cstatscalc.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>

namespace {

// These sizes belong with the fixed coordinates in placeWidgets. In script mode the lists end at y
// 510 and the buttons start at 550; in formula mode they end at 315 and the buttons start at 350.
// Reducing a height can push the buttons into the lists.
const QSize scriptSize(500, 580);
const QSize formulaSize(500, 380);

void makePlainList(QListWidget *list)
{
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::TopToBottom);
    list->setMovement(QListView::Static);
}

} // namespace

// The chip is kept as a plain pointer and read again on resize and on OnOk, so it must outlive the
// dialog. A null chip gives an empty text box and the formula layout.
CScriptDlg::CScriptDlg(CDataFile *dataFile, CAppSettings *settings, CSDLItem *chip, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , dataFile(dataFile)
    , chip(chip)
{
    const bool script = isScriptMode();
    promptLabel = new QLabel(
            tr2("Type formula (double click on lists to insert fields/functions):"), this);
    textEdit = new QPlainTextEdit(this);
    textEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textEdit->setPlainText(chip ? chip->script : QString());
    // Outside script mode these three pointers stay null, so code that uses them must test the
    // mode or the pointer first.
    if (script) {
        runButton = new QPushButton(QStringLiteral("Run"), this);
        consoleLabel = new QLabel(QStringLiteral("Console out"), this);
        console = new QPlainTextEdit(this);
        console->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        console->setReadOnly(true);
    }
    clearButton = new QPushButton(tr2("Clear"), this);
    fieldsLabel = new QLabel(tr2("Fields"), this);
    fieldList = new QListWidget(this);
    functionsLabel = new QLabel(tr2("Functions"), this);
    functionList = new QListWidget(this);
    makePlainList(fieldList);
    makePlainList(functionList);
    okButton = new QPushButton(tr2("Ok"), this);
    cancelButton = new QPushButton(tr2("Cancel"), this);

    result = 0;
    functionList->addItems(functionTexts(script));
    fillFieldList(dataFile ? dataFile->fields : QVector<CDataFile::sfielddata>());
    // Has to follow the creation of all widgets, because it styles and positions them.
    applyStyles();

    connect(okButton, &QPushButton::clicked, this, &CScriptDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CScriptDlg::OnExit);
    connect(clearButton, &QPushButton::clicked, this, &CScriptDlg::OnClear);
    if (runButton)
        connect(runButton, &QPushButton::clicked, this, &CScriptDlg::slotRunScript);
    connect(fieldList, &QListWidget::itemDoubleClicked, this, &CScriptDlg::OnItemDoubleClicked);
    connect(functionList, &QListWidget::itemDoubleClicked, this, &CScriptDlg::OnOpsDoubleClicked);
}

QString CScriptDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

// Evaluated afresh on each call, while the run widgets are created only once. The chip's kind must
// therefore stay the same for as long as the dialog exists.
bool CScriptDlg::isScriptMode() const
{
    return chip && chip->kind == CStatsCalc::KIND_SCRIPT;
}

QSize CScriptDlg::contentSize() const
{
    return isScriptMode() ? scriptSize : formulaSize;
}

QStringList CScriptDlg::functionTexts(bool scriptMode)
{
    // Empty strings become blank separator rows, which the double-click handler ignores.
    QStringList texts = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                         QStringLiteral("/"), QStringLiteral("%"), QString()};
    if (scriptMode)
        texts << QStringLiteral("DB.getItemNumber(,)") << QStringLiteral("DB.getItemString(,)")
              << QStringLiteral("DB.outRes()") << QString();
    texts << QStringLiteral("(") << QStringLiteral(")") << QString()
          << QStringLiteral("Math.abs()") << QStringLiteral("Math.ceil()")
          << QStringLiteral("Math.floor()") << QStringLiteral("Math.round()")
          << QStringLiteral("Math.sqrt()") << QStringLiteral("Math.max(,)")
          << QStringLiteral("Math.min(,)") << QStringLiteral("Math.pow(,)")
          << QStringLiteral("Math.log()") << QStringLiteral("Math.exp()")
          << QStringLiteral("Math.cos()") << QStringLiteral("Math.sin()")
          << QStringLiteral("Math.tan()") << QString() << QStringLiteral("Math.E")
          << QStringLiteral("Math.PI") << QStringLiteral("Math.SQRT2");
    return texts;
}

// Can be called again with other fields, since the list is cleared first. Fields of types not
// named in the switch are left out.
void CScriptDlg::fillFieldList(const QVector<CDataFile::sfielddata> &fields)
{
    const bool script = isScriptMode();
    fieldList->clear();
    for (const CDataFile::sfielddata &field : fields) {
        switch (field.type) {
        case CDataFile::FT_INTEGER:
        case CDataFile::FT_NUMBER:
        case CDataFile::FT_RATING:
        case CDataFile::FT_DATE:
        case CDataFile::FT_STRING:
        case CDataFile::FT_CATEGORY:
            break;
        // Offered to scripts only; in formula mode the continue moves on to the next field.
        case CDataFile::FT_FIXEDCATEGORY:
            if (script)
                break;
            continue;
        default:
            continue;
        }
        // The row shows the translated title but carries the text to insert in its user role: a
        // field with key "abc" inserts "f_abc", whatever the language.
        auto *row = new QListWidgetItem(translate(translations, field.title), fieldList);
        row->setData(Qt::UserRole, QStringLiteral("f_") + field.key);
    }
    new QListWidgetItem(QString(), fieldList);
    auto *total = new QListWidgetItem(tr2("Total"), fieldList);
    total->setData(Qt::UserRole, QStringLiteral("db_total"));
    if (!script) {
        auto *itemId = new QListWidgetItem(tr2("Item ID"), fieldList);
        itemId->setData(Qt::UserRole, QStringLiteral("item_id"));
    }
}

void CScriptDlg::applyStyles()
{
    const bool script = isScriptMode();
    // Without a theme only the styling is skipped; title, size and placement still apply.
    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, 0);
        theme->applyStyle(okButton, 23);
        theme->applyStyle(cancelButton, 24);
        theme->applyStyle(fieldList, 12);
        theme->applyStyle(functionList, 12);
        for (QLabel *label : {promptLabel, fieldsLabel, functionsLabel})
            theme->applyStyle(label, 9);
        theme->applyStyle(clearButton, 1);
        if (script) {
            theme->applyStyle(consoleLabel, 9);
            theme->applyStyle(runButton, 1);
        }
    }
    title = chip && chip->kind == CStatsCalc::KIND_FORMULA ? tr2("Edit Formula")
                                                            : tr2("Edit Script");
    const QSize size = contentSize();
    resize(size);
    // Equal minimum and maximum sizes keep the user from resizing the window.
    if (QWidget *window = parentWidget()) {
        window->setWindowTitle(title);
        window->setMinimumSize(size);
        window->setMaximumSize(size);
        window->resize(size);
        QWidget *opener = window->parentWidget();
        centreWindowOver(window, opener ? opener->window() : nullptr, size);
        // Changing the flags hides a window that is already visible, so it has to be shown after
        // this call.
        window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                               | Qt::CustomizeWindowHint);
    }
    // Qt delays the resize event of a hidden widget until it is shown, so the layout is done here
    // directly.
    placeWidgets();
}

// Positions are absolute, with only the text, console and button row following the size. At width
// 500 the text box is 480 wide, and Ok and Cancel start at x 160 and 260, leaving 20 pixels
// between them.
void CScriptDlg::placeWidgets()
{
    const int w = width();
    const int h = height();
    promptLabel->setGeometry(10, 5, 480, 20);
    if (isScriptMode()) {
        textEdit->setGeometry(10, 25, w - 20, 200);
        runButton->setGeometry(10, 250, 50, 25);
        clearButton->setGeometry(10, 285, 50, 25);
        consoleLabel->move(240, 230);
        consoleLabel->adjustSize();
        console->setGeometry(70, 250, w - 80, 90);
        fieldsLabel->setGeometry(10, 340, 200, 20);
        fieldList->setGeometry(10, 360, 230, 150);
        functionsLabel->setGeometry(260, 340, 200, 20);
        functionList->setGeometry(260, 360, 230, 150);
    } else {
        textEdit->setGeometry(10, 25, w - 20, 80);
        clearButton->setGeometry(10, 110, 100, 25);
        fieldsLabel->setGeometry(10, 145, 200, 20);
        fieldList->setGeometry(10, 165, 230, 150);
        functionsLabel->setGeometry(260, 145, 200, 20);
        functionList->setGeometry(260, 165, 230, 150);
    }
    okButton->setGeometry(w / 2 - 90, h - 30, 80, 20);
    cancelButton->setGeometry(w / 2 + 10, h - 30, 80, 20);
}

// The chip's script is replaced even by an empty text. The result field is not touched, so it
// can't tell Ok from Cancel.
void CScriptDlg::OnOk()
{
    if (chip)
        chip->script = textEdit->toPlainText();
    if (parentWidget())
        parentWidget()->close();
}

void CScriptDlg::OnExit()
{
    if (parentWidget())
        parentWidget()->close();
}

void CScriptDlg::OnHide()
{
    if (parentWidget())
        parentWidget()->showMinimized();
}

void CScriptDlg::OnClear()
{
    textEdit->clear();
}

void CScriptDlg::OnItemDoubleClicked(QListWidgetItem *item)
{
    // Covers the blank separator row, whose text is empty.
    if (!item || item->text().isEmpty())
        return;
    // Inserts at the cursor and replaces a selection, if there is one.
    textEdit->insertPlainText(item->data(Qt::UserRole).toString());
}

void CScriptDlg::OnOpsDoubleClicked(QListWidgetItem *item)
{
    if (!item || item->text().isEmpty())
        return;
    // Here the visible text itself is inserted, so the cursor ends up behind the closing bracket,
    // not between the brackets.
    textEdit->insertPlainText(item->text());
}

// Runs the text as it stands in the editor, so changes can be tried before Ok stores them. Each
// run appends one line to the console, keeping earlier results.
void CScriptDlg::slotRunScript()
{
    if (!console)
        return;
    // Override cursors are stacked, so each set needs its matching restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool error = false;
    double value = 0.0;
    QString errorText;
    {
        CInterfaceScriptDB host(dataFile, nullptr);
        value = host.runScript(textEdit->toPlainText(), &error);
        // Copied out because the host is destroyed at the end of this block, before the message is
        // printed.
        errorText = host.lastErrorText();
    }
    QApplication::restoreOverrideCursor();
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (error)
        console->appendPlainText(time + QStringLiteral(" -> ") + errorText);
    else
        console->appendPlainText(time + QStringLiteral(" -> out value: ")
                                 + QString::number(value, 'g', 11));
}

void CScriptDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CScriptDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    placeWidgets();
}

// Starts a drag of the whole window from the content area. Grabbing the mouse keeps move events
// coming when the pointer leaves the widget, until the release handler lets go.
void CScriptDlg::mousePressEvent(QMouseEvent *event)
{
    dragging = true;
    pressPosition = event->pos();
    grabMouse();
}

void CScriptDlg::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *window = parentWidget();
    if (!dragging || !window || event->pos() == pressPosition)
        return;
    // The press position stays fixed because the content travels with its window. Pressed at (100,
    // 40) and moved to (107, 43), the window shifts by (7, 3), which puts the pointer back at
    // (100, 40) in widget coordinates; an event at that same position is ignored above.
    window->move(window->pos() + event->pos() - pressPosition);
}

void CScriptDlg::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
    releaseMouse();
}
