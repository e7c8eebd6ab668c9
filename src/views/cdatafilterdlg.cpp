#include "cdatafilterdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cdialogwin.h"
#include "cinfodlgwin.h"
#include "cthemeresources.h"
#include "cviewdialogs.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

struct CConditionEdit
{
    int field = 0;
    int op = 1;
    int link = 1;
    QString value;
    bool caseSensitive = false;
};

int CDataFilterDlg::operatorToIndex(int op)
{
    return op >= 2 && op <= 10 ? op - 1 : 0;
}

int CDataFilterDlg::indexToOperator(int row)
{
    return row >= 1 && row <= 9 ? row + 1 : 1;
}

int CDataFilterDlg::linkToIndex(int link)
{
    return link >= 2 && link <= 4 ? link - 1 : 0;
}

int CDataFilterDlg::indexToLink(int row)
{
    return row >= 1 && row <= 3 ? row + 1 : 1;
}

CDataFilterDlg::CDataFilterDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , conditionTree(new QTreeWidget(this))
    , filterList(new QListWidget(this))
    , newButton(new QPushButton(this))
    , deleteFilterButton(new QPushButton(this))
    , renameButton(new QPushButton(this))
    , deleteConditionButton(new QPushButton(this))
    , linkCombo(new QComboBox(this))
    , fieldCombo(new QComboBox(this))
    , operatorCombo(new QComboBox(this))
    , valueEdit(new QLineEdit(this))
    , caseCheck(new QCheckBox(this))
    , applyButton(new QPushButton(this))
    , addButton(new QPushButton(this))
    , addGroupButton(new QPushButton(this))
    , doneButton(new QPushButton(this))
    , dataFile(dataFile)
    , settings(settings)
    , langTable(settings ? settings->translations : nullptr)
{
    auto tr = [this](const char *text) { return translate(langTable, QString::fromUtf8(text)); };
    conditionTree->setGeometry(10, 10, 550, 460);
    conditionTree->setColumnCount(1);
    conditionTree->setHeaderHidden(true);
    filterList->setGeometry(590, 10, 200, 460);
    filterList->setMovement(QListView::Static);
    filterList->setFlow(QListView::TopToBottom);
    filterList->setViewMode(QListView::ListMode);
    filterList->setSelectionMode(QAbstractItemView::SingleSelection);
    newButton->setText(tr("New"));
    newButton->setGeometry(590, 475, 65, 22);
    deleteFilterButton->setText(tr("Delete"));
    deleteFilterButton->setGeometry(658, 475, 65, 22);
    renameButton->setText(tr("Rename"));
    renameButton->setGeometry(726, 475, 65, 22);
    deleteConditionButton->setText(tr("Delete"));
    deleteConditionButton->setGeometry(10, 475, 100, 22);
    linkCombo->setGeometry(10, 510, 100, 22);
    fieldCombo->setGeometry(120, 510, 150, 22);
    operatorCombo->setGeometry(280, 510, 150, 22);
    valueEdit->setGeometry(440, 510, 240, 22);
    caseCheck->setText(tr("Case Sensitive"));
    caseCheck->setGeometry(440, 535, 150, 22);
    applyButton->setText(tr("Apply"));
    applyButton->setGeometry(690, 510, 100, 22);
    addButton->setText(tr("Add"));
    addButton->setGeometry(690, 540, 100, 22);
    addGroupButton->setText(tr("Add Group"));
    addGroupButton->resize(100, 22);
    addGroupButton->hide();
    doneButton->setText(tr("Done"));
    doneButton->resize(80, 22);

    connect(conditionTree, &QTreeWidget::currentItemChanged, this, &CDataFilterDlg::OnItemChanged);
    connect(filterList,
            &QListWidget::itemSelectionChanged,
            this,
            &CDataFilterDlg::OnFilterItemChanged);
    connect(newButton, &QPushButton::clicked, this, &CDataFilterDlg::OnNew);
    connect(deleteFilterButton, &QPushButton::clicked, this, &CDataFilterDlg::OnDelete);
    connect(renameButton, &QPushButton::clicked, this, &CDataFilterDlg::OnRenameFolter);
    connect(addButton, &QPushButton::clicked, this, &CDataFilterDlg::OnAddElem);
    connect(applyButton, &QPushButton::clicked, this, &CDataFilterDlg::OnUpdateElem);
    connect(addGroupButton, &QPushButton::clicked, this, &CDataFilterDlg::OnAddGroup);
    connect(deleteConditionButton, &QPushButton::clicked, this, &CDataFilterDlg::OnDelElem);
    connect(doneButton, &QPushButton::clicked, this, &CDataFilterDlg::OnExit);

    linkCombo->addItems({tr("OR"), tr("OR NOT"), tr("AND"), tr("AND NOT")});
    operatorCombo->addItems({tr("Equal"),
                             tr("Not Equal"),
                             tr("Contains"),
                             tr("Not Contains"),
                             QStringLiteral(">"),
                             QStringLiteral(">="),
                             QStringLiteral("<"),
                             QStringLiteral("<="),
                             tr("Starts with"),
                             tr("Ends with")});
    operatorCombo->setCurrentIndex(2);
    if (dataFile) {
        for (int i = 0; i < dataFile->fields.size(); ++i) {
            if (CDataFile::hasTextValue(dataFile->fields.at(i).type))
                fieldCombo->addItem(dataFile->fields.at(i).title, i);
        }
    }
    setupWindow();
    fillFilterList();
}

void CDataFilterDlg::setupWindow()
{
    if (CThemeResources *theme = settings ? settings->theme : nullptr) {
        theme->applyStyle(this, 0);
        for (QWidget *widget :
             {static_cast<QWidget *>(conditionTree), static_cast<QWidget *>(filterList)})
            theme->applyStyle(widget, 17);
        for (QPushButton *button : {newButton,
                                    deleteFilterButton,
                                    renameButton,
                                    deleteConditionButton,
                                    applyButton,
                                    addButton,
                                    addGroupButton})
            theme->applyStyle(button, 1);
        for (QComboBox *combo : {linkCombo, fieldCombo, operatorCombo})
            theme->applyStyle(combo, 14);
        theme->applyStyle(valueEdit, 10);
        theme->applyStyle(caseCheck, 18);
        theme->applyStyle(doneButton, 23);
    }
    QWidget *window = parentWidget();
    resize(800, 600);
    if (!window)
        return;
    window->setWindowTitle(translate(langTable, QStringLiteral("Filter Editor")));
    window->resize(800, 600);
    window->setFixedSize(800, 600);
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::CustomizeWindowHint);
    centreViewDialog(window, 800, 600);
}

void CDataFilterDlg::fillFilterList()
{
    const QSignalBlocker blocker(filterList);
    filterList->clear();
    filterList->addItem(translate(langTable, QStringLiteral("None")));
    filterList->addItem(translate(langTable, QStringLiteral("Search")));
    if (dataFile) {
        for (const CDataFile::sfilter &filter : qAsConst(dataFile->filters))
            filterList->addItem(filter.name);
    }
    filterList->setCurrentRow(0);
    fillConditionTree();
}

int CDataFilterDlg::savedFilterIndex() const
{
    const int row = filterList->currentRow();
    if (!dataFile || row < 2 || row - 2 >= dataFile->filters.size())
        return -1;
    return row - 2;
}

void CDataFilterDlg::OnFilterItemChanged()
{
    fillConditionTree();
}

void CDataFilterDlg::fillConditionTree()
{
    const QSignalBlocker blocker(conditionTree);
    conditionTree->clear();
    const int f = savedFilterIndex();
    if (f >= 0) {
        const QVector<CDataFile::sfiltercond> &conditions = dataFile->filters.at(f).conditions;
        for (int i = 0; i < conditions.size(); ++i) {
            const CDataFile::sfiltercond &condition = conditions.at(i);
            QString text;
            if (i > 0)
                text += linkCombo->itemText(linkToIndex(condition.link)) + QLatin1Char(' ');
            // A condition left behind by a removed field has no title to show.
            const QString title = condition.fieldIndex >= 0
                                                  && condition.fieldIndex < dataFile->fields.size()
                                          ? dataFile->fields.at(condition.fieldIndex).title
                                          : QStringLiteral("?");
            text += QLatin1Char('"') + title + QStringLiteral("\" ");
            text += operatorCombo->itemText(operatorToIndex(condition.op)) + QLatin1Char(' ');
            text += QLatin1Char('"') + condition.value + QLatin1Char('"');
            auto *row = new QTreeWidgetItem(QStringList {text});
            row->setData(0, Qt::UserRole, i);
            conditionTree->addTopLevelItem(row);
        }
    }
    conditionTree->setCurrentItem(nullptr);
    updateButtons();
}

void CDataFilterDlg::OnItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    const int f = savedFilterIndex();
    if (f >= 0 && current) {
        const int i = current->data(0, Qt::UserRole).toInt();
        const QVector<CDataFile::sfiltercond> &conditions = dataFile->filters.at(f).conditions;
        if (i >= 0 && i < conditions.size()) {
            const CDataFile::sfiltercond &condition = conditions.at(i);
            const int fieldRow = fieldCombo->findData(condition.fieldIndex);
            if (fieldRow >= 0)
                fieldCombo->setCurrentIndex(fieldRow);
            operatorCombo->setCurrentIndex(operatorToIndex(condition.op));
            linkCombo->setCurrentIndex(linkToIndex(condition.link));
            valueEdit->setText(condition.value);
            caseCheck->setChecked(condition.caseSensitive);
        }
    }
    updateButtons();
}

void CDataFilterDlg::updateButtons()
{
    const bool saved = savedFilterIndex() >= 0;
    const bool current = conditionTree->currentItem() != nullptr;
    // Without a field to test, no condition can be made.
    const bool fields = fieldCombo->count() > 0;
    deleteFilterButton->setEnabled(saved);
    renameButton->setEnabled(saved);
    addButton->setEnabled(saved && fields);
    applyButton->setEnabled(saved && current && fields);
    deleteConditionButton->setEnabled(saved && current);
}

bool CDataFilterDlg::conditionFromEditors(CConditionEdit &edit) const
{
    if (fieldCombo->currentIndex() < 0)
        return false;
    edit.field = fieldCombo->currentData().toInt();
    edit.op = indexToOperator(operatorCombo->currentIndex());
    edit.link = indexToLink(linkCombo->currentIndex());
    edit.value = valueEdit->text();
    edit.caseSensitive = caseCheck->isChecked();
    return true;
}

void CDataFilterDlg::OnNew()
{
    QString name;
    if (CInfoDlgWin::newFilterName(settings, &name, this) != 0 || name.isEmpty())
        return;
    CDataFile::sfilter filter;
    filter.name = name;
    dataFile->filters.append(filter);
    fillFilterList();
}

void CDataFilterDlg::OnRenameFolter()
{
    const int f = savedFilterIndex();
    if (f < 0)
        return;
    QString name = dataFile->filters.at(f).name;
    if (CInfoDlgWin::editName(settings, &name, this) != 0 || name.isEmpty())
        return;
    dataFile->filters[f].name = name;
    fillFilterList();
    filterList->setCurrentRow(f + 2);
}

void CDataFilterDlg::OnDelete()
{
    const int f = savedFilterIndex();
    if (f < 0)
        return;
    if (CInfoDlgWin::question(translate(langTable, QStringLiteral("Question")),
                              translate(langTable,
                                        QStringLiteral("Do you want to delete selected Filter?")),
                              settings,
                              this)
        != 0)
        return;
    {
        const QSignalBlocker blocker(filterList);
        filterList->clear();
    }
    dataFile->filters.removeAt(f);
    fillFilterList();
}

void CDataFilterDlg::OnAddElem()
{
    const int f = savedFilterIndex();
    CConditionEdit edit;
    if (f < 0 || !conditionFromEditors(edit))
        return;
    CDataFile::sfiltercond condition;
    condition.fieldIndex = edit.field;
    condition.op = edit.op;
    condition.link = edit.link;
    condition.value = edit.value;
    condition.caseSensitive = edit.caseSensitive;
    QVector<CDataFile::sfiltercond> &conditions = dataFile->filters[f].conditions;
    QTreeWidgetItem *current = conditionTree->currentItem();
    const int i = current ? current->data(0, Qt::UserRole).toInt() : -1;
    if (current && i >= 0 && i < conditions.size())
        conditions.insert(i + 1, condition);
    else
        conditions.append(condition);
    fillConditionTree();
}

void CDataFilterDlg::OnUpdateElem()
{
    const int f = savedFilterIndex();
    QTreeWidgetItem *current = conditionTree->currentItem();
    CConditionEdit edit;
    if (f < 0 || !current || !conditionFromEditors(edit))
        return;
    const int i = current->data(0, Qt::UserRole).toInt();
    QVector<CDataFile::sfiltercond> &conditions = dataFile->filters[f].conditions;
    if (i < 0 || i >= conditions.size())
        return;
    CDataFile::sfiltercond &condition = conditions[i];
    condition.fieldIndex = edit.field;
    condition.op = edit.op;
    condition.link = edit.link;
    condition.caseSensitive = edit.caseSensitive;
    condition.value = edit.value;
    fillConditionTree();
}

void CDataFilterDlg::OnDelElem()
{
    const int f = savedFilterIndex();
    QTreeWidgetItem *current = conditionTree->currentItem();
    if (f < 0 || !current)
        return;
    const int i = current->data(0, Qt::UserRole).toInt();
    if (CInfoDlgWin::question(translate(langTable, QStringLiteral("Question")),
                              translate(langTable,
                                        QStringLiteral("Do you want to delete selected Equation?")),
                              settings,
                              this)
        != 0)
        return;
    QVector<CDataFile::sfiltercond> &conditions = dataFile->filters[f].conditions;
    if (i >= 0 && i < conditions.size())
        conditions.remove(i);
    fillConditionTree();
}

void CDataFilterDlg::OnAddGroup() { }

void CDataFilterDlg::OnExit()
{
    if (QWidget *window = parentWidget())
        window->close();
}

void CDataFilterDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CDataFilterDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    doneButton->move((width() - doneButton->width()) / 2, height() - 30);
}

CDataFilterDlgWin::CDataFilterDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CDataFilterDlg(dataFile, settings, this);
}
