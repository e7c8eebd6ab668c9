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
#include <QScreen>
#include <QScrollArea>
#include <QGuiApplication>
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
    placeWindow();
}

void CInfoDlg::placeWindow()
{
    QWidget *window = parentWidget();
    QWidget *p = window ? window->parentWidget() : nullptr;
    if (!p)
        return;
    QWidget *g = p->parentWidget() ? p->parentWidget() : p;
    // A window's position is its frame's; a widget inside a window has no screen position of
    // its own.
    const QPoint origin = g->isWindow() ? g->pos() : g->mapToGlobal(QPoint(0, 0));
    int x = origin.x() + (g->width() - window->width()) / 2;
    int y = origin.y() + (g->height() - window->height()) / 2;
    window->move(qMax(0, x), qMax(0, y));
    fitWindowToScreen(window);
}

namespace {

// A word wider than the room (a path, an address) gets a break chance after each separator,
// so that wrapping never has to cut it.
QString breakableText(const QString &text, const QFontMetrics &metrics, int room)
{
    const QChar chance(0x200b);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString &word : words) {
            if (metrics.horizontalAdvance(word) <= room)
                continue;
            QString broken;
            for (const QChar c : qAsConst(word)) {
                broken += c;
                if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_')
                    || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(',')
                    || c == QLatin1Char(';') || c == QLatin1Char('&') || c == QLatin1Char('='))
                    broken += chance;
            }
            word = broken;
        }
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void CInfoDlg::fitText()
{
    const QString text = textLabel->text();
    if (text.isEmpty() || textLabel->parentWidget() != this || !textLabel->isVisibleTo(this))
        return;
    const QRect room = textLabel->geometry();
    textLabel->setWordWrap(true);
    if (!Qt::mightBeRichText(text))
        textLabel->setText(breakableText(text, textLabel->fontMetrics(), room.width()));
    const int need = textLabel->heightForWidth(room.width());
    if (need <= room.height())
        return;

    QWidget *window = parentWidget();
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Room for the window's own frame and title bar above and below.
    const int highest = screen ? screen->availableGeometry().height() - 60 : height() + need;
    int grow = need - room.height();
    const bool scrolls = height() + grow > highest;
    if (scrolls)
        grow = qMax(0, highest - height());

    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child != textLabel && child->y() >= room.bottom() - 1)
            child->move(child->x(), child->y() + grow);
    }
    resize(width(), height() + grow);
    if (window) {
        window->setFixedSize(width(), height());
        window->resize(width(), height());
    }
    const QRect grown(room.x(), room.y(), room.width(), room.height() + grow);
    if (scrolls) {
        auto *area = new QScrollArea(this);
        area->setGeometry(grown);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        // The dialog's own background shows through.
        area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        area->viewport()->setAutoFillBackground(false);
        textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        area->setWidget(textLabel);
        area->show();
    } else {
        textLabel->setGeometry(grown);
    }
    placeWindow();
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
