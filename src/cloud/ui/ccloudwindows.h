#pragma once

#include <QDialog>
#include <QString>

class CAppSettings;
class CProgressDialog;
class QLabel;
class QPushButton;

// The two small windows that the cloud commands share: the progress window of a transfer and
// the prompt that sends the user to the service's page to allow access.
namespace CCloudWindows {

// A modal progress window of 250 x 80 with the theme's progress style, range 0 to 100 and a
// "Cancel" button; its title bar has no buttons.
CProgressDialog *makeProgress(CAppSettings *settings, QWidget *parent, const QString &label);

} // namespace CCloudWindows

// The login prompt: two lines of text and the link to the page where the user allows this
// program access to the account, with "Done" and "Cancel". Done accepts, Cancel and the
// title bar's close button reject.
class CCloudLoginDlg : public QDialog
{
    Q_OBJECT
public:
    CCloudLoginDlg(CAppSettings *settings,
                   QWidget *parent,
                   const QString &title,
                   const QString &firstLine,
                   const QString &secondLine,
                   const QString &link);

    QLabel *label = nullptr;
    QPushButton *doneButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
