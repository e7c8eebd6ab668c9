#include "cribbonpanel.h"

#include "cthemeresources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QColor tinted(const CThemeResources *theme, const QColor &colour)
{
    return theme ? theme->themeColor(colour) : colour;
}
} // namespace

CRibbonPanel::CRibbonPanel(CThemeResources *theme, QWidget *parent)
    : QWidget(parent)
    , buttonRow(new QHBoxLayout)
    , buttonColumn(new QVBoxLayout)
    , caption(new QLabel(QStringLiteral("Text")))
    , theme(theme)
{
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(2, 1, 1, 1);
    buttonColumn->setSpacing(0);
    buttonColumn->setContentsMargins(1, 1, 2, 1);
    caption->setMinimumSize(0, 20);
    caption->setAlignment(Qt::AlignCenter);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QHBoxLayout;
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(inner);
    outer->addWidget(caption);

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addLayout(buttonRow);
    left->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addLayout(buttonColumn);
    right->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    inner->addLayout(left);
    inner->addLayout(right);

    slotInitStyle();
}

void CRibbonPanel::slotInitStyle()
{
    if (theme)
        theme->applyStyle(caption, CThemeResources::HeaderRole);
}

void CRibbonPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, tinted(theme, QColor(173, 173, 173)));
    gradient.setColorAt(0.219, tinted(theme, QColor(159, 159, 159)));
    gradient.setColorAt(0.22, tinted(theme, QColor(149, 149, 149)));
    gradient.setColorAt(1, tinted(theme, QColor(167, 167, 167)));
    painter.setPen(QPen(tinted(theme, QColor(190, 190, 190)), 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height()), 5, 5);
}

void CRibbonPanel::resizeEvent(QResizeEvent *) { }
