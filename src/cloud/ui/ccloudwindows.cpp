/*
 * Builds both windows at fixed pixel sizes, with button texts looked up in the settings'
 * translation table and styles taken from the theme. Null settings are accepted: the table pointer
 * passed on is then null and the theming is skipped. The progress window goes back to the caller
 * at value 0, while the login dialog answers through the accept or reject result of its two
 * buttons.
 */
#include "ccloudwindows.h"

#include "cappsettings.h"
#include "cprogressdialog.h"
#include "cthemeresources.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

CProgressDialog *CCloudWindows::makeProgress(CAppSettings *settings,
                                             QWidget *parent,
                                             const QString &label)
{
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    auto *window = new CProgressDialog(label,
                                       translate(table, QStringLiteral("Cancel")),
                                       0,
                                       100,
                                       parent);
    // CustomizeWindowHint switches off the default title bar hints, so the title has to be
    // requested with it. The flags are added to those already set, which is why the close button
    // must be cleared separately afterwards.
    window->setWindowFlags(window->windowFlags() | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    window->setWindowFlag(Qt::WindowCloseButtonHint, false);
    window->setModal(true);
    if (settings && settings->theme) {
        window->setStyleSheet(settings->theme->currentSheets[CThemeResources::BodySheet]);
        window->bar()->setStyleSheet(settings->theme->progressStyle);
        settings->theme->applyStyle(window->button(), CThemeResources::CancelButtonRole);
    }
    window->setFixedSize(250, 80);
    window->setValue(0);
    return window;
}

CCloudLoginDlg::CCloudLoginDlg(CAppSettings *settings,
                               QWidget *parent,
                               const QString &title,
                               const QString &firstLine,
                               const QString &secondLine,
                               const QString &link)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    setWindowTitle(title);
    setFixedSize(640, 225);

    label = new QLabel(this);
    // Relies on the fixed size set above: 225 - 45 leaves the label 180 pixels, clear of the
    // buttons at y 200.
    label->setGeometry(0, 0, width(), height() - 45);
    QFont font = label->font();
    font.setPointSize(14);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setOpenExternalLinks(true);
    // The label renders rich text, so every inserted string is escaped. Otherwise a quote in the
    // link would end the href attribute early, and an angle bracket in a line would start a tag.
    const QString escaped = link.toHtmlEscaped();
    label->setText(QStringLiteral("<font size=\"4\"><p>") + firstLine.toHtmlEscaped()
                   + QStringLiteral("<br>") + secondLine.toHtmlEscaped()
                   + QStringLiteral("</p><a href=\"") + escaped + QStringLiteral("\">") + escaped
                   + QStringLiteral("</a></font>"));

    doneButton = new QPushButton(translate(table, QStringLiteral("Done")), this);
    doneButton->setFixedSize(80, 20);
    // Half of 640 is 320, so Done spans 237 to 317 and Cancel starts at 323, a gap of 6 pixels
    // around the centre.
    doneButton->move(width() / 2 - 80 - 3, 200);
    cancelButton = new QPushButton(translate(table, QStringLiteral("Cancel")), this);
    cancelButton->setFixedSize(80, 20);
    cancelButton->move(width() / 2 + 3, 200);
    if (settings && settings->theme) {
        settings->theme->applyStyle(this, CThemeResources::BodyRole);
        settings->theme->applyStyle(doneButton, CThemeResources::OkButtonRole);
        settings->theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
    }
    // Accepting asks the service nothing; it reports just that the user pressed Done.
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}
