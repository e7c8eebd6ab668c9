#include "cprogressdialog.h"

#include "cappsettings.h"
#include "cthemeresources.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

CProgressDialog::CProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , progressBar(new QProgressBar(this))
    , cancelButton(new QPushButton(this))
    , textLabel(new QLabel(this))
{
    textLabel->setAlignment(Qt::AlignCenter);
    setWindowModality(Qt::WindowModal);
    resize(200, 45);
    connect(cancelButton, &QPushButton::clicked, this, &CProgressDialog::cancel);
}

CProgressDialog::CProgressDialog(
        const QString &title, const QString &cancelText, int minimum, int maximum, QWidget *parent)
    : CProgressDialog(parent)
{
    progressBar->setMaximum(maximum);
    progressBar->setMinimum(minimum);
    cancelButton->setText(cancelText);
    setWindowTitle(title);
    textLabel->setText(title);
}

void CProgressDialog::setValue(double value)
{
    progressBar->setValue(int(value));
    const int maximum = progressBar->maximum();
    // Without a range there is no percentage to show; "nan%" or "inf%" would only confuse.
    const double percent = maximum != 0 ? value / maximum * 100 : 0.0;
    progressBar->setFormat(QString::number(percent, 'f', 1) + QLatin1Char('%'));
}

void CProgressDialog::setText(const QString &text)
{
    textLabel->setText(text);
}

void CProgressDialog::setCancelText(const QString &text)
{
    cancelButton->setText(text);
}

void CProgressDialog::setRange(int minimum, int maximum)
{
    progressBar->setMinimum(minimum);
    progressBar->setMaximum(maximum);
}

void CProgressDialog::setMinimum(int minimum)
{
    progressBar->setMinimum(minimum);
}

void CProgressDialog::setMaximum(int maximum)
{
    progressBar->setMaximum(maximum);
}

void CProgressDialog::hideCancel()
{
    cancelButton->hide();
}

int CProgressDialog::value() const
{
    return progressBar->value();
}

void CProgressDialog::cancel()
{
    canceledFlag = true;
    emit canceled();
}

void CProgressDialog::processEvents()
{
    QCoreApplication::processEvents();
}

void CProgressDialog::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    const int h = height();
    // The label keeps at least one line of its font: in the small windows (80 high) a fixed
    // share of the height cut the text off. The bar takes what is left above the button.
    const int labelHeight = qMax(textLabel->fontMetrics().height() + 4, h - 65);
    textLabel->setGeometry(5, 3, w - 10, labelHeight);
    cancelButton->setGeometry(w - 65, h - 27, 60, 24);
    const int barTop = textLabel->y() + labelHeight + 3;
    progressBar->setGeometry(5, barTop, w - 10, qBound(8, cancelButton->y() - 3 - barTop, 25));
    QDialog::resizeEvent(event);
}

void CProgressDialog::install()
{
    // Engine operations (the folder copies and removals of backups, restores and collection
    // copies) never look at a cancel request, so their windows offer no cancel button. Their
    // steps add up to 100 on a bar that runs from 0 to 101.
    CProgress::setFactory([](CAppSettings *settings, QObject *parent) -> CProgress * {
        QWidget *owner = qobject_cast<QWidget *>(parent);
        auto *dialog = new CProgressDialog(QString(), QString(), 0, 101, owner);
        dialog->hideCancel();
        if (settings && settings->theme)
            dialog->setStyleSheet(settings->theme->currentSheets[CThemeResources::BodySheet]
                                  + settings->theme->progressStyle);
        dialog->setFixedSize(250, 80);
        dialog->show();
        return dialog;
    });
}
