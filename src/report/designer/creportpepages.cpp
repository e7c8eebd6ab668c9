/*
 * Builds two icon lists, each with its own row of three buttons, and polls both for dragging from
 * one 30 ms timer. Each tick looks up the ancestor widget afresh and hands the same one to both
 * lists. The sizes given to the lists at construction are provisional, since the resize handler
 * stacks the two groups in equal halves.
 */
#include "creportpepages.h"

#include "cappsettings.h"
#include "ciconlist.h"
#include "cthemeresources.h"
#include "ctranslate.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

CReportPEPages::CReportPEPages(CDataFile *collection, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , collection(collection)
    , settings(settings)
{
    pageList = new CIconList(nullptr, settings, this);
    pageList->resize(100, 300);
    blockList = new CIconList(nullptr, settings, this);
    blockList->resize(100, 300);
    addPageButton = makeButton(QStringLiteral("+"), "Add Pages");
    delPageButton = makeButton(QStringLiteral("x"), "Delete Pages");
    pagePropButton = makeButton(QString(QChar(0x2699)), "Pages Properties");
    addBlockButton = makeButton(QStringLiteral("+"), "Add Block");
    delBlockButton = makeButton(QStringLiteral("x"), "Delete Block");
    blockPropButton = makeButton(QString(QChar(0x2699)), "Block Properties");
    connect(&timer, &QTimer::timeout, this, &CReportPEPages::poll);
    timer.start(30);
}

QPushButton *CReportPEPages::makeButton(const QString &text, const char *tip)
{
    auto *button = new QPushButton(text, this);
    button->resize(20, 20);
    button->setToolTip(translate(settings ? settings->translations : nullptr, QString::fromUtf8(tip)));
    // Without settings or a theme the button keeps its default style.
    if (settings && settings->theme)
        settings->theme->applyStyle(button, CThemeResources::MainRole);
    return button;
}

QWidget *CReportPEPages::dragArea() const
{
    QWidget *area = parentWidget();
    // Climbs at most two levels above the parent and stops early at a widget that has none; a
    // panel without a parent yields null.
    for (int i = 0; i < 2 && area && area->parentWidget(); ++i)
        area = area->parentWidget();
    return area;
}

void CReportPEPages::poll()
{
    QWidget *area = dragArea();
    pageList->pollDrag(area);
    blockList->pollDrag(area);
}

void CReportPEPages::paintEvent(QPaintEvent *)
{
    // A QWidget subclass shows a style sheet background only if it draws PE_Widget itself.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CReportPEPages::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    // At height 400 half is 200: the page list covers 0 to 165, its buttons start at 170, and the
    // block group repeats this from 200.
    const int half = height() / 2;
    pageList->setGeometry(0, 0, w, half - 35);
    addPageButton->move(0, half - 30);
    delPageButton->move(25, half - 30);
    pagePropButton->move(50, half - 30);
    blockList->setGeometry(0, half, w, half - 35);
    addBlockButton->move(0, 2 * half - 30);
    delBlockButton->move(25, 2 * half - 30);
    blockPropButton->move(50, 2 * half - 30);
    QWidget::resizeEvent(event);
}
