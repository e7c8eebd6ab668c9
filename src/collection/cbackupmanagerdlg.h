#pragma once

#include "ctranslate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class CAppSettings;
class CDataFile;
class QComboBox;
class QListWidget;
class QPushButton;

// One collection file whose header was read: a known collection or a backup.
struct BackupInfo
{
    QString name;
    QString path;
    QString idText;
    QDateTime created;
};

// The "Backup Manager": lists the backups in the backup folder (or a folder the user picks),
// all of them or those of one known collection, and restores the chosen one over its
// collection. `result` is 1 once a backup was restored; `restored` then names the backup.
class CBackupManagerDlg : public QWidget
{
    Q_OBJECT
public:
    CBackupManagerDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    // Reads the header of a collection file; false when it is no collection file this
    // program reads.
    static bool readBackupHeader(const QString &path, BackupInfo *info);
    // Fills both lists from the recent collections and from `folder` (the settings' backup
    // folder when empty).
    void scanBackups(const QString &folder);

    QComboBox *collectionBox = nullptr;
    QPushButton *restoreButton = nullptr;
    QPushButton *customPathButton = nullptr;
    QPushButton *closeButton = nullptr;
    QListWidget *backupList = nullptr;
    int result = 0;
    QList<BackupInfo> collections;
    QList<BackupInfo> backups;
    BackupInfo restored;

public slots:
    void OnRestore();
    void OnRestoreFromPath();
    void OnCurrentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const char *text) const;
    void closeWindow();

    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
    CDataFile *dataFile;
};
