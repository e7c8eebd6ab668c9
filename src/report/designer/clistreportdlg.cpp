/*
 * Builds the options form and fits its parent window around it. Both buttons end in closeWindow,
 * which closes that parent window, and the answer stays behind in result for the caller. Settings
 * may be null; the form then has no theme and passes a null table to translate.
 */
#include "clistreportdlg.h"

#include "cappsettings.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "uihelpers.h"

#include <QPainter>
#include <QPushButton>

namespace {
const int kWidth = 800;
const int kHeight = 600;
} // namespace

CListReportDlg::CListReportDlg(void *context, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , context(context)
{
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    okButton = new QPushButton(translate(table, QStringLiteral("Ok")), this);
    okButton->resize(100, 20);
    connect(okButton, &QPushButton::clicked, this, &CListReportDlg::OnOk);
    cancelButton = new QPushButton(translate(table, QStringLiteral("Cancel")), this);
    cancelButton->resize(100, 20);
    connect(cancelButton, &QPushButton::clicked, this, &CListReportDlg::OnExit);

    if (settings && settings->theme) {
        settings->theme->applyStyle(this, CThemeResources::BodyRole);
        settings->theme->applyStyle(okButton, CThemeResources::MainRole);
        settings->theme->applyStyle(cancelButton, CThemeResources::MainRole);
    }

    resize(kWidth, kHeight);
    // Two levels are involved: the parent is the dialog window that gets framed, and the parent's
    // parent is the caller it is centred over.
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, translate(table, QStringLiteral("PDF List Report")), kWidth, kHeight);
        QWidget *caller = window->parentWidget();
        centreWindowOver(window, caller ? caller->window() : nullptr, QSize(kWidth, kHeight));
    }
    // Placed after the resize because the positions come from the final size: Ok lands at x = 410
    // and Cancel at x = 290.
    okButton->move(width() / 2 + 10, height() - 30);
    cancelButton->move(width() / 2 - 110, height() - 30);
}

void CListReportDlg::OnOk()
{
    // Set before closing, so the value is there once the window has gone. OnExit leaves the
    // initial 0.
    result = 1;
    closeWindow();
}

void CListReportDlg::OnExit()
{
    closeWindow();
}

void CListReportDlg::closeWindow()
{
    if (QWidget *window = parentWidget())
        window->close();
    else
        close();
}

void CListReportDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 5, false);
}

void CListReportDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    QWidget::resizeEvent(event);
}
