/*
 * Builds the form for a page's title and icon and records how it was closed. The constructor makes
 * the controls, styles them when there is a theme and sizes the parent window around the form;
 * resizeEvent sets their positions. Both button slots store a code in result and then close the
 * parent, so result and the controls are read afterwards, while the window still exists.
 */
#include "ctepagedlg.h"

#include "cappsettings.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

CTEPageDlg::CTEPageDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , dataFile(dataFile)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
{
    okButton = new QPushButton(translate(translations, QStringLiteral("Ok")), this);
    okButton->resize(80, 20);
    cancelButton = new QPushButton(translate(translations, QStringLiteral("Cancel")), this);
    cancelButton->resize(80, 20);
    titleEdit = new QLineEdit(this);
    titleEdit->resize(230, 28);
    titleCaption = new QLabel(translate(translations, QStringLiteral("Title")) + QLatin1Char(':'),
                              this);
    titleCaption->resize(140, 20);
    iconCaption = new QLabel(translate(translations, QStringLiteral("Icon")) + QLatin1Char(':'),
                             this);
    iconCaption->resize(140, 20);
    iconList = new QListWidget(this);
    iconList->resize(230, 100);
    iconList->setViewMode(QListView::IconMode);
    iconList->setFlow(QListView::TopToBottom);
    iconList->setMovement(QListView::Static);
    iconList->setIconSize(QSize(64, 64));
    iconList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(okButton, &QPushButton::clicked, this, &CTEPageDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CTEPageDlg::OnCancel);

    // Without settings or a theme the controls keep their default look, and paintEvent draws
    // nothing.
    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, 1, 0);
        theme->applyStyle(okButton, 1, 23);
        theme->applyStyle(cancelButton, 1, 24);
        theme->applyStyle(titleEdit, 1, 10);
        theme->applyStyle(titleCaption, 1, 9);
        theme->applyStyle(iconCaption, 1, 9);
        theme->applyStyle(iconList, 1, 17);
    }
    const QSize size(250, 235);
    resize(size);
    // The form sizes and centres its parent window itself, so that window has to be passed as the
    // parent.
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, translate(translations, QStringLiteral("Edit")), size.width(),
                            size.height());
        centreWindowOver(window,
                         window->parentWidget() ? window->parentWidget()->window() : nullptr,
                         size);
    }
}

void CTEPageDlg::OnCancel()
{
    // The same value as the initial one, so closing the window by its frame also counts as
    // cancelled.
    result = -1;
    if (parentWidget())
        parentWidget()->close();
}

void CTEPageDlg::OnOk()
{
    // Set before close(), because the code waiting for the window reads it as soon as the window
    // has closed.
    result = 0;
    if (parentWidget())
        parentWidget()->close();
}

void CTEPageDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CTEPageDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    const int w = width();
    const int h = height();
    // The buttons stand 20 pixels apart around the middle: at width 250, Ok covers 35 to 115 and
    // Cancel starts at 135.
    okButton->move(w / 2 - 90, h - 30);
    cancelButton->move(w / 2 + 10, h - 30);
    titleCaption->move(10, 10);
    titleEdit->move(10, 30);
    iconCaption->move(10, 60);
    iconList->move(10, 80);
}
