#include "cinfodlg.h"

#include "cappsettings.h"
#include "cmakeraddresses.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

QString CInfoDlg::changeLogAddress = CMakerAddresses::changeLogPage();

CInfoDlg::CInfoDlg(CAppSettings *settings, QWidget *parent, double scale, int unscaledWidth)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , scale(scale != 0 ? scale : (settings ? settings->uiScale : 1.0))
    , dialogWidth(unscaledWidth)
{
    const double s = this->scale;
    okButton = new QPushButton(caption("Ok"), this);
    cancelButton = new QPushButton(caption("Cancel"), this);
    okButton->resize(int(80 * s), int(20 * s));
    cancelButton->resize(int(80 * s), int(20 * s));
    connect(okButton, &QPushButton::clicked, this, &CInfoDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CInfoDlg::OnCancel);

    textLabel = new QLabel(this);
    textLabel->setAlignment(Qt::AlignCenter);

    initWindow();

    const int W = width();
    const int H = height();
    textLabel->setGeometry(16, 20, W - 32, H - 80);
    okButton->move(W / 2 - int(90 * s), H - int(30 * s));
    cancelButton->move(W / 2 + int(10 * s), H - int(30 * s));
}

QString CInfoDlg::caption(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

void CInfoDlg::initWindow()
{
    if (settings && settings->theme) {
        settings->theme->applyStyle(this, CThemeResources::BodyRole);
        settings->theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        settings->theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
    }
    textLabel->setStyleSheet(scaledFontSizeCss(scale));

    QWidget *window = parentWidget();
    const int w = int(dialogWidth * scale);
    const int h = int(230 * scale);
    resize(w, h);
    if (!window)
        return;
    setFixedDialogFrame(window, caption("Information"), w, h);

    QWidget *p = window->parentWidget();
    if (!p)
        return;
    QWidget *g = p->parentWidget() ? p->parentWidget() : p;
    // A window's position is its frame's; a widget inside a window has no screen position of
    // its own.
    const QPoint origin = g->isWindow() ? g->pos() : g->mapToGlobal(QPoint(0, 0));
    int x = origin.x() + (g->width() - w) / 2;
    int y = origin.y() + (g->height() - h) / 2;
    window->move(qMax(0, x), qMax(0, y));
    fitWindowToScreen(window);
}

void CInfoDlg::finish(int code)
{
    result = code;
    if (parentWidget())
        parentWidget()->close();
}

void CInfoDlg::OnOk()
{
    finish(0);
}

void CInfoDlg::OnCancel()
{
    finish(-1);
}

void CInfoDlg::OnMidle()
{
    finish(1);
}

void CInfoDlg::OnDownload()
{
    finish(1);
}

void CInfoDlg::OnWhatNes()
{
    QDesktopServices::openUrl(QUrl(changeLogAddress));
}

void CInfoDlg::OnBrowseBackUp()
{
    if (!lineEdit)
        return;
    const QString folder = chooseFolderWithSlash(this, caption("Backup folder"), lineEdit->text());
    if (!folder.isEmpty())
        lineEdit->setText(folder);
}

void CInfoDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 2, false);
}

void CInfoDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    QWidget::resizeEvent(event);
}
