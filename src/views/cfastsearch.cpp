#include "cfastsearch.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cthemeresources.h"

#include <QLineEdit>
#include <QPushButton>

CFastSearch::CFastSearch(CDataFile *dataFile, QWidget *parent)
    : QWidget(parent)
    , dataFile(dataFile)
    , settings(dataFile ? dataFile->settings : nullptr)
    , lineEdit(new QLineEdit(this))
    , clearButton(new QPushButton(this))
{
    clearButton->hide();
    connect(lineEdit, &QLineEdit::textEdited, this, &CFastSearch::OnTextEdited);
    connect(clearButton, &QPushButton::clicked, this, &CFastSearch::OnClear);
    // Emitting update() is the same as the user editing the text.
    connect(this, &CFastSearch::update, lineEdit, &QLineEdit::textEdited);
    if (settings && settings->theme) {
        settings->theme->applyStyle(lineEdit, 10);
        lineEdit->setStyleSheet(lineEdit->styleSheet()
                                + QStringLiteral(" QWidget { padding: 0px 22px 0px 0px; }"));
        clearButton->setStyleSheet(settings->theme->closeButtonStyle);
    }
    if (clearButton->styleSheet().isEmpty())
        clearButton->setText(QStringLiteral("x"));
}

void CFastSearch::OnTextEdited(QString text)
{
    clearButton->setVisible(!text.isEmpty());
}

void CFastSearch::OnClear()
{
    lineEdit->setText(QString());
    emit update(QString());
}

void CFastSearch::resizeEvent(QResizeEvent *)
{
    lineEdit->setGeometry(0, 0, width(), 24);
    clearButton->setGeometry(width() - 22, 2, 20, 20);
}
