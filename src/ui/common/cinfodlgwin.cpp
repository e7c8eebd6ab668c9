#include "cinfodlgwin.h"

#include "cappsettings.h"
#include "cinfodlg.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <memory>

namespace {

double uiScale(const CAppSettings *settings)
{
    return settings ? settings->uiScale : 1.0;
}

void applyRole(const CInfoDlg *content, QWidget *widget, int role)
{
    if (content->settings && content->settings->theme)
        content->settings->theme->applyStyle(widget, role);
}

// A window built for one builder call and deleted when the call returns.
std::unique_ptr<CInfoDlgWin> makeWindow(CAppSettings *settings,
                                        QWidget *parent,
                                        const QString &title,
                                        const QString &text,
                                        double scale = 0,
                                        int width = 400)
{
    std::unique_ptr<CInfoDlgWin> window(new CInfoDlgWin(settings, parent, scale, width));
    window->setWindowTitle(title);
    window->content->textLabel->setText(text);
    return window;
}

QCheckBox *addDoNotAskBox(CInfoDlg *content, int x, int y)
{
    const double S = uiScale(content->settings);
    auto *box = new QCheckBox(content->caption("Do not ask me again"), content);
    box->setStyleSheet(QStringLiteral("QCheckBox {") + scaledFontSizeCss(S) + QLatin1Char('}'));
    box->adjustSize();
    box->move(x, y);
    return box;
}

// The text moves up to make room for a line edit under it.
QLineEdit *addLineEdit(CInfoDlg *content, int x, int y, int width, int height)
{
    auto *edit = new QLineEdit(content);
    edit->setGeometry(x, y, width, height);
    applyRole(content, edit, CThemeResources::EditorBodyRole);
    QString sheet = edit->styleSheet();
    sheet.replace(QLatin1String("font-size: 12px;"), scaledFontSizeCss(uiScale(content->settings)));
    edit->setStyleSheet(sheet);
    return edit;
}

QLineEdit *addPromptLine(CInfoDlg *content, int editWidth)
{
    const double S = uiScale(content->settings);
    content->textLabel->setGeometry(content->textLabel->x(), int(30 * S), int(380 * S), int(40 * S));
    return addLineEdit(content, int(10 * S), int(70 * S), editWidth, int(22 * S));
}

struct ButtonSpec
{
    const char *caption;
    int role;
    void (CInfoDlg::*slot)();
};

// Hides the two standard buttons and puts a row of wider ones in their place, centred with
// `extra` pixels beside the buttons' widths; returns the row's left edge.
int replaceButtons(CInfoDlg *content, std::initializer_list<ButtonSpec> buttons, int gap, int extra)
{
    const double S = uiScale(content->settings);
    const int bw = int(115 * S);
    const int bh = int(20 * S);
    content->okButton->hide();
    content->cancelButton->hide();
    // A caption longer than the standard button widens its button, so none is cut off.
    QList<QPushButton *> made;
    int total = extra;
    int height = bh;
    for (const ButtonSpec &entry : buttons) {
        auto *button = new QPushButton(content->caption(entry.caption), content);
        applyRole(content, button, entry.role);
        QObject::connect(button, &QPushButton::clicked, content, entry.slot);
        const QSize hint = button->sizeHint();
        button->resize(qMax(bw, hint.width() + 4), bh);
        height = qMax(height, hint.height() + 2);
        total += button->width();
        made.append(button);
    }
    total += gap * (int(made.size()) - 1);
    const int x0 = qMax(0, (content->width() - total) / 2);
    const int y = content->okButton->y() - (height - bh);
    int x = x0;
    for (QPushButton *button : qAsConst(made)) {
        button->setGeometry(x, y, button->width(), height);
        x += button->width() + gap;
    }
    return x0;
}

// Two wider buttons with the caller's captions; an empty second caption takes the default.
std::unique_ptr<CInfoDlgWin> makeChoiceWindow(CAppSettings *settings,
                                              QWidget *parent,
                                              const QString &title,
                                              const QString &text,
                                              const QString &first,
                                              const QString &second,
                                              const char *defaultSecond)
{
    auto window = makeWindow(settings, parent, title, text);
    CInfoDlg *content = window->content;
    QPushButton *ok = content->okButton;
    QPushButton *cancel = content->cancelButton;
    ok->setText(first);
    cancel->setText(second.isEmpty() ? content->caption(defaultSecond) : second);
    ok->setGeometry(ok->x() - 40, ok->y(), ok->width() + 30, ok->height());
    cancel->resize(cancel->width() + 30, cancel->height());
    return window;
}

int run(CInfoDlgWin *window)
{
    window->exec();
    return window->content->result;
}

int nameRequest(
        CAppSettings *settings, QString *name, QWidget *parent, const char *title, const char *text)
{
    auto window = makeWindow(settings, parent, QString(), QString());
    CInfoDlg *content = window->content;
    window->setWindowTitle(content->caption(title));
    content->textLabel->setText(content->caption(text));
    QLineEdit *edit = addPromptLine(content, int(380 * uiScale(settings)));
    edit->setText(*name);
    const int code = run(window.get());
    if (code == 0)
        *name = edit->text();
    return code;
}

} // namespace

CInfoDlgWin::CInfoDlgWin(CAppSettings *settings, QWidget *parent, double scale, int width)
    : CDialogWin(parent)
    , content(new CInfoDlg(settings, this, scale, width))
{ }

void CInfoDlgWin::showEvent(QShowEvent *event)
{
    // The builders set the text and the extra controls first; the room is settled here.
    content->fitText();
    CDialogWin::showEvent(event);
}

int CInfoDlgWin::question(const QString &title,
                          const QString &text,
                          CAppSettings *settings,
                          QWidget *parent,
                          bool *doNotAskAgain)
{
    auto window = makeWindow(settings, parent, title, text);
    CInfoDlg *content = window->content;
    content->okButton->setText(content->caption("Yes"));
    content->cancelButton->setText(content->caption("No"));
    const double S = uiScale(settings);
    const int bw = int(115 * S);
    QCheckBox *box = addDoNotAskBox(content,
                                    (window->width() - 3 * bw - 30) / 2,
                                    content->okButton->y() - int(30 * S));
    box->setVisible(doNotAskAgain != nullptr);
    const int code = run(window.get());
    if (doNotAskAgain)
        *doNotAskAgain = box->isChecked();
    return code;
}

int CInfoDlgWin::backupFolderQuestion(const QString &title, CAppSettings *settings, QWidget *parent)
{
    auto window = makeWindow(settings, parent, title, QString());
    CInfoDlg *content = window->content;
    const double S = uiScale(settings);
    content->textLabel->setText(content->caption("Backup folder"));
    content->okButton->setText(content->caption("Yes"));
    content->cancelButton->setText(content->caption("No"));
    QLineEdit *edit = addPromptLine(content, int(290 * S));
    if (settings)
        edit->setText(settings->backupFolder);
    content->lineEdit = edit;
    auto *browse = new QPushButton(QStringLiteral("..."), content);
    browse->resize(content->okButton->size());
    browse->move(int(310 * S), int(70 * S));
    applyRole(content, browse, CThemeResources::MainRole);
    connect(browse, &QPushButton::clicked, content, &CInfoDlg::OnBrowseBackUp);
    const int code = run(window.get());
    if (code == 0 && settings)
        settings->backupFolder = edit->text();
    return code;
}

int CInfoDlgWin::printScope(CAppSettings *settings, QWidget *parent)
{
    auto window = makeWindow(settings, parent, QString(), QString());
    CInfoDlg *content = window->content;
    window->setWindowTitle(content->caption("Question"));
    content->textLabel->setText(content->caption("Print Items:"));
    content->okButton->setText(content->caption("Selected"));
    content->cancelButton->setText(content->caption("Visible"));
    content->result = -2;
    return run(window.get());
}

int CInfoDlgWin::copyOrShortcut(const QString &title,
                                const QString &text,
                                CAppSettings *settings,
                                QWidget *parent)
{
    auto window = makeWindow(settings, parent, title, text, 0, 500);
    CInfoDlg *content = window->content;
    const int x0 = replaceButtons(content,
                                  {{"Shortcut", CThemeResources::OkButtonRole, &CInfoDlg::OnOk},
                                   {"Copy", CThemeResources::OkButtonRole, &CInfoDlg::OnMidle},
                                   {"Close", CThemeResources::CancelButtonRole, &CInfoDlg::OnCancel}},
                                  10,
                                  30);
    QCheckBox *box = addDoNotAskBox(content,
                                    x0,
                                    content->okButton->y() - int(30 * uiScale(settings)));
    int code = run(window.get());
    if (code >= 0 && box->isChecked())
        code += 100;
    return code;
}

int CInfoDlgWin::updateAvailable(const QString &title,
                                 const QString &text,
                                 CAppSettings *settings,
                                 QWidget *parent)
{
    auto window = makeWindow(settings, parent, title, text, 0, 560);
    replaceButtons(window->content,
                   {{"Update Now", CThemeResources::OkButtonRole, &CInfoDlg::OnDownload},
                    {"Manual Download", CThemeResources::OkButtonRole, &CInfoDlg::OnOk},
                    {"What's New?", CThemeResources::OkButtonRole, &CInfoDlg::OnWhatNes},
                    {"Close", CThemeResources::CancelButtonRole, &CInfoDlg::OnCancel}},
                   5,
                   15);
    return run(window.get());
}

int CInfoDlgWin::message(const QString &title,
                         const QString &text,
                         CAppSettings *settings,
                         QWidget *parent)
{
    auto window = makeWindow(settings, parent, title, text);
    CInfoDlg *content = window->content;
    content->okButton->move(content->okButton->x() + int(50 * uiScale(settings)),
                            content->okButton->y());
    content->cancelButton->hide();
    return run(window.get());
}

int CInfoDlgWin::pictureBox(const QString &title,
                            const QString &text,
                            const QString &firstCaption,
                            CAppSettings *settings,
                            const QString &picturePath,
                            QWidget *parent,
                            const QString &secondCaption)
{
    auto window = makeChoiceWindow(settings, parent, title, text, firstCaption, secondCaption, "Ok");
    CInfoDlg *content = window->content;
    if (!picturePath.isEmpty()) {
        const double S = uiScale(settings);
        auto *picture = new QLabel(content);
        picture->setPixmap(QPixmap(picturePath));
        picture->setAlignment(Qt::AlignCenter);
        picture->setGeometry(int(10 * S), int(25 * S), int(380 * S), int(102 * S));
        picture->setStyleSheet(
                QStringLiteral("QWidget, QLabel { background:transparent; border: none; }"));
        content->textLabel->setGeometry(content->textLabel->x(),
                                        int(125 * S),
                                        int(380 * S),
                                        int(60 * S));
    }
    return run(window.get());
}

int CInfoDlgWin::customQuestion(const QString &title,
                                const QString &text,
                                const QString &firstCaption,
                                CAppSettings *settings,
                                QWidget *parent,
                                const QString &secondCaption)
{
    auto window
            = makeChoiceWindow(settings, parent, title, text, firstCaption, secondCaption, "Cancel");
    return run(window.get());
}

int CInfoDlgWin::passwordRequest(CAppSettings *settings, QString *password, QWidget *parent)
{
    auto window = makeWindow(settings, parent, QString(), QString());
    CInfoDlg *content = window->content;
    window->setWindowTitle(content->caption("Password request"));
    content->textLabel->setText(content->caption("File is password protected")
                                + QStringLiteral("\r\n")
                                + content->caption("Please enter your password:"));
    QLineEdit *edit = addPromptLine(content, int(380 * uiScale(settings)));
    edit->setEchoMode(QLineEdit::Password);
    const int code = run(window.get());
    if (code == 0)
        *password = edit->text();
    return code;
}

int CInfoDlgWin::changePassword(CAppSettings *settings,
                                QString *oldPassword,
                                QString *newPassword,
                                QString *repeatPassword,
                                QWidget *parent)
{
    auto window = makeWindow(settings, parent, QString(), QString());
    CInfoDlg *content = window->content;
    const double S = uiScale(settings);
    window->setWindowTitle(content->caption("Change Password"));
    content->textLabel->setText(content->caption("Your old password:"));
    content->textLabel->setGeometry(content->textLabel->x(), int(30 * S), int(380 * S), int(25 * S));
    QString *const values[3] = {oldPassword, newPassword, repeatPassword};
    const int rows[3] = {55, 115, 165};
    QLineEdit *edits[3];
    for (int i = 0; i < 3; ++i) {
        edits[i] = addLineEdit(content, int(10 * S), int(rows[i] * S), int(380 * S), int(22 * S));
        edits[i]->setEchoMode(QLineEdit::Password);
        edits[i]->setText(*values[i]);
    }
    const char *const captions[2] = {"New password:", "Repeat password:"};
    const int captionRows[2] = {90, 140};
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(content->caption(captions[i]), content);
        label->setGeometry(int(10 * S), int(captionRows[i] * S), int(380 * S), int(25 * S));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(scaledFontSizeCss(S));
    }
    const int code = run(window.get());
    if (code == 0) {
        for (int i = 0; i < 3; ++i)
            *values[i] = edits[i]->text();
    }
    return code;
}

int CInfoDlgWin::newFilterName(CAppSettings *settings, QString *name, QWidget *parent)
{
    return nameRequest(settings, name, parent, "New Filter", "Enter new filter name");
}

int CInfoDlgWin::editName(CAppSettings *settings, QString *name, QWidget *parent)
{
    return nameRequest(settings, name, parent, "Edit name", "Enter new name");
}

int CInfoDlgWin::newSettingName(CAppSettings *settings, QString *name, QWidget *parent)
{
    auto window = makeWindow(settings, parent, QString(), QString());
    CInfoDlg *content = window->content;
    content->textLabel->setText(content->caption("Enter new setting name"));
    const double S = uiScale(settings);
    content->textLabel->setGeometry(content->textLabel->x(), int(50 * S), int(380 * S), int(40 * S));
    QLineEdit *edit = addLineEdit(content, int(10 * S), int(90 * S), int(380 * S), int(22 * S));
    edit->setText(*name);
    const int code = run(window.get());
    if (code == 0)
        *name = edit->text();
    return code;
}

int CInfoDlgWin::searchText(CAppSettings *settings,
                            QString *text,
                            const QStringList &categories,
                            int *categoryIndex,
                            QWidget *parent)
{
    auto window = makeWindow(settings, parent, QString(), QString(), 1.0);
    CInfoDlg *content = window->content;
    window->setWindowTitle(content->caption("Search"));
    content->textLabel->setText(content->caption("Enter search text and category"));
    content->textLabel->setGeometry(content->textLabel->x(), 30, 380, 40);
    auto *edit = new QLineEdit(content);
    edit->setGeometry(10, 70, 380, 22);
    applyRole(content, edit, CThemeResources::EditorBodyRole);
    auto *combo = new QComboBox(content);
    combo->setGeometry(125, 102, 150, 22);
    combo->addItems(categories);
    combo->setCurrentIndex(*categoryIndex);
    applyRole(content, combo, 14);
    const int code = run(window.get());
    if (code == 0) {
        *categoryIndex = combo->currentIndex();
        *text = edit->text();
    }
    return code;
}
