#include "ctagsdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cdialogwin.h"
#include "cthemeresources.h"
#include "cviewdialogs.h"
#include "uihelpers.h"

#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const QString Uncategorized = QStringLiteral("Uncategorized");
}

CTagsDlg::CTagsDlg(CDataFile *data, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , clearButton(new QPushButton(this))
    , doneButton(new QPushButton(this))
    , checkTree(new QTreeWidget(this))
    , settings(settings)
    , langTable(settings ? settings->translations : nullptr)
    , dataFile(data)
{
    clearButton->setText(translate(langTable, QStringLiteral("Clear")));
    doneButton->setText(translate(langTable, QStringLiteral("Done")));
    clearButton->setGeometry(10, 470, 185, 20);
    doneButton->setGeometry(205, 470, 185, 20);
    checkTree->setGeometry(10, 10, 380, 455);
    checkTree->setColumnCount(1);
    checkTree->setHeaderHidden(true);
    connect(clearButton, &QPushButton::clicked, this, &CTagsDlg::OnAll);
    connect(doneButton, &QPushButton::clicked, this, &CTagsDlg::OnNone);

    if (settings && settings->theme) {
        settings->theme->applyStyle(this, CThemeResources::BodyRole);
        settings->theme->applyStyle(clearButton, CThemeResources::MainRole);
        settings->theme->applyStyle(doneButton, CThemeResources::MainRole);
        settings->theme->applyStyle(checkTree, CThemeResources::WhiteTextRole);
    }
    if (QWidget *window = parentWidget()) {
        window->setWindowTitle(translate(langTable, QStringLiteral("Show items with Tags")));
        resize(400, 500);
        window->setFixedSize(400, 500);
        window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                               | Qt::CustomizeWindowHint);
        centreViewDialog(window, 400, 500);
    }
    fillTree();
    checkTree->move(10, 10);
    clearButton->move(10, height() - 30);
    doneButton->move(205, height() - 30);
}

CTagsDlg::~CTagsDlg() = default;

void CTagsDlg::fillTree()
{
    checkTree->clear();
    if (!dataFile)
        return;
    const QString shownUncategorized = translate(langTable, Uncategorized);
    for (int f = 0; f < dataFile->fields.size(); ++f) {
        const CDataFile::sfielddata &field = dataFile->fields.at(f);
        const int type = field.type;
        if (type != CDataFile::FT_CATEGORY && type != CDataFile::FT_FIXEDCATEGORY
            && type != CDataFile::FT_TAGS)
            continue;
        auto *fieldRow = new QTreeWidgetItem(QStringList {field.title});
        fieldRow->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                           | Qt::ItemIsAutoTristate);
        fieldRow->setCheckState(0, Qt::Unchecked);
        fieldRow->setData(0, Qt::UserRole, f);

        // Counts cover every item of the collection, whatever the other filters show.
        QVector<const void *> values;
        values.reserve(dataFile->records.size());
        for (const CDataFile::slinedata *record : qAsConst(dataFile->records)) {
            const void *value = record && f < record->values.size() ? record->values.at(f)
                                                                    : nullptr;
            values << value;
        }
        QStringList list = field.values.toList();
        if (type == CDataFile::FT_CATEGORY) {
            for (const void *value : qAsConst(values)) {
                const auto *text = static_cast<const QString *>(value);
                if (text && !text->isEmpty() && !list.contains(*text))
                    list << *text;
            }
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
        list << shownUncategorized;

        for (int p = 0; p < list.size(); ++p) {
            const bool isUncategorized = p == list.size() - 1;
            const QString &v = list.at(p);
            const QString key = isUncategorized ? QString() : v;
            int count = 0;
            for (const void *value : qAsConst(values)) {
                if (type == CDataFile::FT_TAGS) {
                    const QList<int> tags = value ? *static_cast<const QList<int> *>(value)
                                                  : QList<int>();
                    count += isUncategorized ? tags.isEmpty() : tags.contains(p);
                } else {
                    const QString text = value ? *static_cast<const QString *>(value) : QString();
                    count += text == key;
                }
            }
            if (count == 0)
                continue;
            auto *valueRow = new QTreeWidgetItem(fieldRow);
            valueRow->setText(0,
                              v + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
            valueRow->setData(0, Qt::UserRole, isUncategorized ? Uncategorized : v);
            valueRow->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            const bool checked = field.tagFilterOn
                                 && field.tagFilterValues.contains(isUncategorized ? Uncategorized
                                                                                   : key);
            valueRow->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        }
        checkTree->addTopLevelItem(fieldRow);
        fieldRow->setExpanded(fieldRow->checkState(0) == Qt::PartiallyChecked);
    }
}

void CTagsDlg::OnAll()
{
    for (int i = 0; i < checkTree->topLevelItemCount(); ++i)
        checkTree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void CTagsDlg::OnNone()
{
    OnExit();
}

void CTagsDlg::OnExit()
{
    apply();
    if (QWidget *window = parentWidget())
        window->close();
}

void CTagsDlg::apply()
{
    if (!dataFile)
        return;
    dataFile->quickFilterOn = false;
    for (int i = 0; i < checkTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *fieldRow = checkTree->topLevelItem(i);
        bool ok = false;
        const int f = fieldRow->data(0, Qt::UserRole).toInt(&ok);
        if (!ok || f < 0 || f >= dataFile->fields.size())
            continue;
        CDataFile::sfielddata &field = dataFile->fields[f];
        field.tagFilterValues.clear();
        if (fieldRow->checkState(0) != Qt::PartiallyChecked) {
            field.tagFilterOn = false;
            continue;
        }
        dataFile->quickFilterOn = true;
        field.tagFilterOn = true;
        for (int j = 0; j < fieldRow->childCount(); ++j) {
            QTreeWidgetItem *valueRow = fieldRow->child(j);
            if (valueRow->checkState(0) == Qt::Checked)
                field.tagFilterValues << valueRow->data(0, Qt::UserRole).toString();
        }
    }
}

void CTagsDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CTagsDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}

CTagsDlgWin::CTagsDlgWin(CDataFile *data, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CTagsDlg(data, settings, this);
}
