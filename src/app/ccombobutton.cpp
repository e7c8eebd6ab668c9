#include "ccombobutton.h"

#include "cdrawbutton.h"

#include <QVBoxLayout>

CComboButton::CComboButton(QWidget *parent)
    : QWidget(parent)
    , mainButton(new CDrawButton(this))
    , arrowButton(new CDrawButton(this))
{
    mainButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mainButton->setIconSize(QSize(32, 32));
    mainButton->setAutoRaise(true);
    mainButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mainButton->setText(QStringLiteral("Button"));

    arrowButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    arrowButton->setMinimumSize(0, 15);
    arrowButton->setMaximumSize(100, 15);
    arrowButton->setIconSize(QSize(5, 3));
    arrowButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    arrowButton->setAutoRaise(true);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mainButton);
    layout->addWidget(arrowButton);
}
