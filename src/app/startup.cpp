#include "startup.h"

#include "ceuladlg.h"

#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

QString Startup::dataFolder()
{
    static const QString appDataName = QStringLiteral("BooksFolioShelfkeepPRO");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.endsWith(appDataName)) {
        folder.chop(appDataName.size());
        if (!folder.isEmpty())
            folder.chop(1);
    }
    return folder;
}

bool Startup::agreementAccepted(const QString &dataFolder)
{
    if (QFile::exists(dataFolder + QStringLiteral("/zfkset.cfg")))
        return true;
    CEulaDlg dialog;
    const QString answer = qEnvironmentVariable("SHELFKEEP_TEST_AGREEMENT");
    if (!answer.isEmpty()) {
        QTimer::singleShot(200, &dialog, [&dialog, answer] {
            if (answer == QLatin1String("accept"))
                dialog.acceptButton->click();
            else if (answer == QLatin1String("reject"))
                dialog.rejectButton->click();
            else
                dialog.close();
        });
    }
    dialog.exec();
    return dialog.result == 0;
}
