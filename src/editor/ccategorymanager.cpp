#include "ccategorymanager.h"

#include "cappsettings.h"
#include "ccatmanagerdlg.h"
#include "ccatmanagerdlgwin.h"
#include "cdatafile.h"
#include "ceditmarker.h"
#include "celistwidget.h"
#include "cthemeresources.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QComboBox>
#include <QPushButton>
#include <QStyleOption>

CCategoryManager::CCategoryManager(bool *resetFlag,
                                   CDataFile *dataFile,
                                   CAppSettings *settings,
                                   int fieldIndex,
                                   QWidget *parent,
                                   double scale)
    : QWidget(parent)
    , scale(scale)
    , fieldIndex(fieldIndex)
    , dataFile(dataFile)
    , settings(settings)
    , resetFlag(resetFlag ? resetFlag : &ownFlag)
{
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    const QString images = settings ? settings->imagesFolder : QString();
    const int side = int(18 * scale);
    auto makeButton = [&](const char *tip, const char *icon) {
        auto *button = new QPushButton(this);
        button->resize(side, side);
        button->setToolTip(translate(table, QLatin1String(tip)));
        button->setIcon(QIcon(images + QLatin1String(icon)));
        return button;
    };
    addButton = makeButton("Add", "edit-add12.png");
    addButton->hide();
    managerButton = makeButton("Manager", "gear12.png");
    selAllButton = makeButton("Select All", "edit-add12.png");
    selNoneButton = makeButton("Select None", "remove12.png");
    connect(selAllButton, &QPushButton::clicked, this, &CCategoryManager::OnSelAll);
    connect(selNoneButton, &QPushButton::clicked, this, &CCategoryManager::OnSelNone);
    connect(managerButton, &QPushButton::clicked, this, &CCategoryManager::OnDeleteCat);

    list = new CEListWidget(resetFlag, this, this);
    list->setMovement(QListView::Static);
    list->setFlow(QListView::TopToBottom);
    list->setViewMode(QListView::ListMode);
}

void CCategoryManager::setValues(const QStringList &names, const QList<int> &checked)
{
    list->clear();
    checkedIndexes = checked;
    QFont font;
    font.setPixelSize(qMax(1, int(12 * scale)));
    for (int i = 0; i < names.size(); ++i) {
        auto *row = new QListWidgetItem(names.at(i), list);
        row->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        row->setCheckState(checked.contains(i) ? Qt::Checked : Qt::Unchecked);
        row->setFont(font);
    }
}

void CCategoryManager::selectedIndexes()
{
    checkedIndexes.clear();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            checkedIndexes << i;
}

void CCategoryManager::clearSelection()
{
    setAllChecks(false);
}

void CCategoryManager::setAllChecks(bool on)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool CCategoryManager::proceed()
{
    slotEditedEvent();
    if (CEditMarker::isUntouched(this))
        return false;
    *resetFlag = false;
    return true;
}

void CCategoryManager::slotEditedEvent()
{
    CEditMarker::markOrReset(this, resetFlag);
}

void CCategoryManager::ready()
{
    CEditMarker::reset(this);
}

void CCategoryManager::OnSelAll()
{
    if (proceed())
        setAllChecks(true);
}

void CCategoryManager::OnSelNone()
{
    if (proceed())
        setAllChecks(false);
}

void CCategoryManager::OnDeleteCat()
{
    // A batch edit has no one selection to carry through the renumbering.
    if (CEditMarker::isMarked(this) || !dataFile || fieldIndex < 0
        || fieldIndex >= dataFile->fields.size())
        return;
    selectedIndexes();
    CCatManagerDlgWin window(dataFile, settings, parentWidget());
    window.content->handedPositions = checkedIndexes;
    window.content->selectField(fieldIndex);
    window.content->fieldBox->setEnabled(false);
    window.exec();
    dataFile->modified = true;
    // The names may have moved or gone: the ticks follow their names.
    const QVector<QString> &values = dataFile->fields.at(fieldIndex).values;
    setValues(QStringList(values.begin(), values.end()), window.content->handedPositions);
}

void CCategoryManager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        slotEditedEvent();
    QWidget::mousePressEvent(event);
}

void CCategoryManager::keepListOpaque()
{
    // On a see-through list the check boxes of the rows are drawn as black squares, ticked or
    // not: whatever sheet the list is given, it keeps a solid background (grey in a batch).
    static const QString rule = QStringLiteral(
            "/*tags-list*/ QListWidget { background: #ffffff; } "
            "QListWidget[isMassEdit=\"true\"] { background: #C0C0C0; }");
    const QString sheet = list->styleSheet();
    if (sheet.contains(QLatin1String("/*tags-list*/")))
        return;
    list->setStyleSheet(sheet + QLatin1Char(' ')
                        + (settings && settings->theme ? settings->theme->themeStyleSheet(rule) : rule));
}

void CCategoryManager::paintEvent(QPaintEvent *)
{
    keepListOpaque();
    CEditMarker::follow(this, list);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CCategoryManager::resizeEvent(QResizeEvent *)
{
    keepListOpaque();
    const int a = int(18 * scale + 6);
    const int b = int(18 * scale + 4);
    list->setGeometry(4, 4, width() - 8, height() - a - 6);
    selAllButton->move(6, height() - a);
    selNoneButton->move(b + 6, height() - a);
    managerButton->move(width() - managerButton->width() - 6, height() - a);
}
