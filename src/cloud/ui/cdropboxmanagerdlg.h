#pragma once

#include <QString>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CDataGrid;
class CDropBoxManager;
class CProgressDialog;
class QPushButton;

// The content of the "Dropbox Manager" window: the stored copies of the account in a table,
// Import to restore the chosen one, Logout, and Close. It owns a backup controller of its
// own and turns the controller's signals into rows, messages, the progress window, the login
// prompt and the choice of a new place for a restored collection.
class CDropBoxManagerDlg : public QWidget
{
    Q_OBJECT
public:
    CDropBoxManagerDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    // The name every stored copy of the open collection ends with.
    QString ownCopyName() const;
    // Asks, then deletes the stored copy of the current row.
    void deleteCurrent();
    // Lists the stored copies and selects the open collection's own copy.
    void refresh();

    QPushButton *importButton = nullptr;
    QPushButton *closeButton = nullptr;
    QPushButton *logoutButton = nullptr;
    CAppSettings *settings = nullptr;
    CDataFile *dataFile = nullptr;
    CDataGrid *table = nullptr;
    CDropBoxManager *manager = nullptr;
    // True until the user first presses Import: a new login then lists again rather than
    // repeating the import.
    bool listing = true;
    CProgressDialog *progressWindow = nullptr;

signals:
    // A restored collection is to be opened now; the data file already names it.
    void openRequested(const QString &path);

public slots:
    void OnExit();
    void OnLogOut();
    void OnSync();
    void OnAddRow(const QString &name, const QString &data);
    void OnClear();
    void OnSelection();
    void OnMessage(const QString &text);
    void OnAddDB(const QString &path);
    void openDoc(const QString &path);
    void progress(double value);
    void setProgresTitle(const QString &text);
    void lock();
    void tokenExpired(const QString &link);
    void requestPath(const QString &displayName, const QString &baseName);
    void regDropBox();

private:
    QString tx(const char *text) const;
};
