#include "cfastsearch.h"

#include <QLineEdit>
#include <QPushButton>

CFastSearch::CFastSearch(CDataFile *dataFile, QWidget *parent)
    : QWidget(parent)
    , lineEdit(new QLineEdit(this))
    , clearButton(new QPushButton(this))
    , dataFile(dataFile)
{
    clearButton->setText(QStringLiteral("x"));
    clearButton->hide();
    connect(this,
            static_cast<void (CFastSearch::*)(QString)>(&CFastSearch::update),
            lineEdit,
            &QLineEdit::textEdited);
    connect(clearButton, &QPushButton::clicked, this, &CFastSearch::OnClear);
    connect(lineEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        clearButton->setVisible(!text.isEmpty());
    });
}

void CFastSearch::OnClear()
{
    lineEdit->clear();
    emit update(QString());
}

void CFastSearch::resizeEvent(QResizeEvent *)
{
    lineEdit->setGeometry(0, 0, width(), 24);
    clearButton->setGeometry(width() - 22, 2, 20, 20);
}
