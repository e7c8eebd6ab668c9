#pragma once

#include "cprogress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The window-modal progress window of long operations: a label, a bar that shows a percentage
// with one decimal, and a cancel button whose press the operation notices through
// wasCanceled() or the canceled() signal.
class CProgressDialog : public QDialog, public CProgress
{
    Q_OBJECT
public:
    explicit CProgressDialog(QWidget *parent = nullptr);
    CProgressDialog(const QString &title,
                    const QString &cancelText,
                    int minimum,
                    int maximum,
                    QWidget *parent = nullptr);

    void setText(const QString &text);
    void setCancelText(const QString &text);
    void setRange(int minimum, int maximum);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void hideCancel();
    int value() const;
    bool wasCanceled() const { return canceledFlag; }

    QLabel *label() const { return textLabel; }
    QProgressBar *bar() const { return progressBar; }
    QPushButton *button() const { return cancelButton; }

    // What engine code sees of a progress window.
    void setProgressValue(int value) override { setValue(value); }
    void setProgressText(const QString &text) override { setText(text); }
    bool progressCanceled() const override { return canceledFlag; }
    void processEvents() override;

    // Lets engine code open styled progress windows (see CProgress::create).
    static void install();

public slots:
    void cancel();
    void setValue(double value);

signals:
    void canceled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool canceledFlag = false;
    QProgressBar *progressBar;
    QPushButton *cancelButton;
    QLabel *textLabel;
};
