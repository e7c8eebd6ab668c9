#pragma once

#include "cdialogwin.h"

#include <QStringList>

class CAppSettings;
class CInfoDlg;

// Window of the shared dialog, and the builders that every command uses for messages,
// questions and small prompts. Each builder runs the dialog modally and returns its code;
// a window closed by its title bar returns -1 (-2 for printScope).
class CInfoDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CInfoDlgWin(CAppSettings *settings, QWidget *parent, double scale = 0, int width = 400);

    static int question(const QString &title,
                        const QString &text,
                        CAppSettings *settings,
                        QWidget *parent,
                        bool *doNotAskAgain = nullptr);
    static int backupFolderQuestion(const QString &title, CAppSettings *settings, QWidget *parent);
    static int printScope(CAppSettings *settings, QWidget *parent);
    static int copyOrShortcut(const QString &title,
                              const QString &text,
                              CAppSettings *settings,
                              QWidget *parent);
    static int updateAvailable(const QString &title,
                               const QString &text,
                               CAppSettings *settings,
                               QWidget *parent);
    static int message(const QString &title,
                       const QString &text,
                       CAppSettings *settings,
                       QWidget *parent);
    static int pictureBox(const QString &title,
                          const QString &text,
                          const QString &firstCaption,
                          CAppSettings *settings,
                          const QString &picturePath,
                          QWidget *parent,
                          const QString &secondCaption = QString());
    static int customQuestion(const QString &title,
                              const QString &text,
                              const QString &firstCaption,
                              CAppSettings *settings,
                              QWidget *parent,
                              const QString &secondCaption = QString());
    static int passwordRequest(CAppSettings *settings, QString *password, QWidget *parent);
    static int changePassword(CAppSettings *settings,
                              QString *oldPassword,
                              QString *newPassword,
                              QString *repeatPassword,
                              QWidget *parent);
    static int newFilterName(CAppSettings *settings, QString *name, QWidget *parent);
    static int editName(CAppSettings *settings, QString *name, QWidget *parent);
    // The name of a new statistic setting; the window keeps its default title.
    static int newSettingName(CAppSettings *settings, QString *name, QWidget *parent);
    static int searchText(CAppSettings *settings,
                          QString *text,
                          const QStringList &categories,
                          int *categoryIndex,
                          QWidget *parent);

    CInfoDlg *content;

protected:
    void showEvent(QShowEvent *event) override;
};
