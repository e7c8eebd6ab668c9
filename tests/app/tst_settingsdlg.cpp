/*
 * Qt Test cases that build a CSettingsDlgWin around a settings object and a collection object,
 * work its controls and compare what ends up in memory and, in some cases, on disk. A fresh pair
 * of these objects is made before each data row, and the window is then built from whatever the
 * case has put into them. Some cases call the handlers OnOk and OnBrowse directly, while another
 * runs the window modally. Wherever a dialog would block the call, a ModalScript is filled with
 * steps and started beforehand, and its outcome is checked afterwards.
 */
#include "cappsettings.h"
#include "cdatafile.h"
#include "csettingsdlg.h"
#include "csettingsdlgwin.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using SkTest::ModalScript;

// The Preferences window: what it shows for stored values, what it stores, and that Cancel
// changes nothing.
class TestSettingsDlg : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Holds a plain pointer to the settings object. Being declared after it, this member is
    // destroyed first when the test object goes away.
    std::unique_ptr<CDataFile> data;

    QString settingsFile() const { return settings->dataRoot + QStringLiteral("/zfkset.cfg"); }
    // A file that can't be opened gives an empty array, the same as an empty file, so callers that
    // compare two readings must first check that the first one isn't empty.
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Maps the row name used in mappings_data() to its combo box. The last return serves "dropped
    // files" and any name not listed, so a new setting needs its own branch here, in setStored()
    // and in stored().
    static QComboBox *combo(CSettingsDlg *dlg, const QString &name)
    {
        if (name == "auto-save")
            return dlg->autoSaveBox;
        if (name == "backups")
            return dlg->backupBox;
        if (name == "updates")
            return dlg->updateBox;
        if (name == "scale")
            return dlg->scaleBox;
        return dlg->copyFilesBox;
    }
    // One double column carries every setting, because the scale needs fractions such as 1.5. The
    // other settings are whole numbers and are converted back on the way in.
    void setStored(const QString &name, double value)
    {
        if (name == "auto-save")
            settings->autoSaveMinutes = int(value);
        else if (name == "backups")
            settings->backupCount = int(value);
        else if (name == "updates")
            settings->updateCheckInterval = int(value);
        else if (name == "scale")
            settings->uiScale = value;
        else
            settings->copyFilesMode = quint8(value);
    }
    // Takes the settings object as a parameter so that the same lookup works for the live settings
    // and for a second object loaded from the file.
    static double stored(const CAppSettings &from, const QString &name)
    {
        if (name == "auto-save")
            return from.autoSaveMinutes;
        if (name == "backups")
            return from.backupCount;
        if (name == "updates")
            return from.updateCheckInterval;
        if (name == "scale")
            return from.uiScale;
        return from.copyFilesMode;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row. Saving here
    // puts a settings file on disk for the cases that read it, and two language names are listed
    // so that a case can switch language.
    void init()
    {
        settings = makeUiSettings();
        settings->languageNames = QStringList {"English", "Deutsch"};
        settings->language = "English";
        settings->save();
        data.reset(new CDataFile(nullptr, settings.get()));
    }

    // The entry shown for a stored value, the value stored by OK for that entry or for the
    // entry the user picks, and the same value read back from the settings file.
    void mappings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("picked");
        QTest::addColumn<double>("result");
        // A picked value of -1 leaves the entry alone, so OK stores the value of the entry shown:
        // a stored 4 shows "3 min" and becomes 3. Values halfway between two entries matter most
        // here: 10, 45 and 90 minutes go up to 15, 60 and 120, but 2 goes down to 1. The picked
        // numbers are list positions, not values: position 7 of auto-save is "off" and position 0
        // of backups is 10.
        const struct
        {
            const char *name;
            double value;
            const char *shown;
            int picked;
            double result;
        } rows[] = {
                {"auto-save", 0, "AutoSave OFF", -1, 0},
                {"auto-save", -4, "1 min", -1, 1},
                {"auto-save", 2, "1 min", -1, 1},
                {"auto-save", 3, "3 min", -1, 3},
                {"auto-save", 4, "3 min", -1, 3},
                {"auto-save", 9, "5 min", -1, 5},
                {"auto-save", 10, "15 min", -1, 15},
                {"auto-save", 44, "30 min", -1, 30},
                {"auto-save", 45, "60 min", -1, 60},
                {"auto-save", 89, "60 min", -1, 60},
                {"auto-save", 90, "120 min", -1, 120},
                {"auto-save", 3, "3 min", 7, 0},
                {"auto-save", 0, "AutoSave OFF", 6, 120},
                {"backups", 0, "Backup OFF", -1, 0},
                {"backups", 1, "1", -1, 1},
                {"backups", 2, "2", -1, 2},
                {"backups", 3, "3", -1, 3},
                {"backups", 4, "5", -1, 5},
                {"backups", -2, "5", -1, 5},
                {"backups", 6, "7", -1, 7},
                {"backups", 8, "7", -1, 7},
                {"backups", 9, "10", -1, 10},
                {"backups", 50, "10", -1, 10},
                {"backups", 3, "3", 6, 0},
                {"backups", 3, "3", 0, 10},
                {"updates", 0, "Don't check", -1, 0},
                {"updates", 1, "Everyday", -1, 1},
                {"updates", 2, "Once a week", -1, 2},
                {"updates", 3, "Once a month", -1, 3},
                {"updates", 9, "Once a month", -1, 3},
                {"updates", 1, "Everyday", 3, 0},
                {"scale", 1, "Normal", -1, 1},
                {"scale", 1.5, "Large", -1, 1.5},
                {"scale", 2, "Big", -1, 2},
                {"scale", 1.25, "Normal", -1, 1},
                {"scale", 1, "Normal", 2, 2},
                {"dropped files", 0, "Ask customer", -1, 0},
                {"dropped files", 1, "Copy", -1, 1},
                {"dropped files", 2, "Shortcut", -1, 2},
                {"dropped files", 0, "Ask customer", 1, 1},
        };
        // The pick is part of the row name because some rows share setting and value: "auto-save
        // 3" and "auto-save 3, pick 7" would otherwise be indistinguishable in the test report.
        for (const auto &row : rows)
            QTest::addRow("%s %g%s",
                          row.name,
                          row.value,
                          row.picked >= 0 ? qPrintable(QString(", pick %1").arg(row.picked)) : "")
                    << row.name << row.value << row.shown << row.picked << row.result;
    }
    void mappings()
    {
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(int, picked);
        QFETCH(double, result);
        // The value has to be set before the window is built, since the entry shown is checked
        // right after construction.
        setStored(name, value);
        CSettingsDlgWin window(settings.get(), data.get(), nullptr);
        QComboBox *box = combo(window.content, name);
        QCOMPARE(box->currentText(), shown);
        if (picked >= 0)
            box->setCurrentIndex(picked);
        window.content->OnOk();
        QCOMPARE(stored(*settings, name), result);
        // A separate object is loaded so that the value compared can't simply be the one still
        // held in memory by the settings the window changed.
        CAppSettings reread;
        reread.load();
        QCOMPARE(stored(reread, name), result);
    }

    // Cancel or the title bar after changing every control leaves the settings, the settings
    // file and the collection's options as they were.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Cancel") << false;
        QTest::newRow("title bar") << true;
    }
    void cancelChangesNothing()
    {
        QFETCH(bool, titleBar);
        const QByteArray file = bytesOf(settingsFile());
        // Without this check a missing file would read as empty both times and the later
        // comparison would pass without proving anything.
        QVERIFY(!file.isEmpty());
        // QMap shares its data until one side is written to, so this copy keeps the old contents
        // even if the window changes the collection's options.
        const QMap<QString, QString> options = data->options;
        const int minutes = settings->autoSaveMinutes;
        const QString folder = settings->backupFolder;

        CSettingsDlgWin window(settings.get(), data.get(), nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(window.size(), QSize(333, 560));
        ModalScript script;
        script.then([titleBar](QWidget *dialog) {
            auto *dlg = dialog->findChild<CSettingsDlg *>();
            // Mirrors the position within each list: with two entries 0 becomes 1, and with eight
            // entries 2 becomes 5. The result stays in range whatever the length of the list.
            for (QComboBox *box : dlg->findChildren<QComboBox *>())
                box->setCurrentIndex(box->count() - 1 - box->currentIndex());
            for (QCheckBox *box : dlg->findChildren<QCheckBox *>())
                box->setChecked(!box->isChecked());
            dlg->backupFolderEdit->setText("/elsewhere");
            // close() takes the same route as the title bar button, while click() returns a step
            // that is called here at once with the dialog.
            if (titleBar)
                dialog->close();
            else
                ModalScript::click("Cancel")(dialog);
        });
        // The script must be started before exec(), which doesn't return until the window is
        // closed, and it is the script's step that closes it.
        script.start();
        window.exec();
        QTRY_VERIFY(script.finished());
        QVERIFY(script.problems.isEmpty());
        QCOMPARE(bytesOf(settingsFile()), file);
        QCOMPARE(data->options, options);
        QCOMPARE(settings->autoSaveMinutes, minutes);
        QCOMPARE(settings->backupFolder, folder);
        QCOMPARE(settings->language, QStringLiteral("English"));
    }

    // The two questions live in the collection's options: ticked unless "skip_ask" is
    // stored; OK stores an empty value for a ticked box and "skip_ask" for a cleared one.
    void askOptions()
    {
        // Stored before the window is built, so one box starts cleared and the other, with no
        // stored option, starts ticked. Both are then flipped to cover each direction.
        data->options.insert("askDeleteImage", "skip_ask");
        CSettingsDlgWin window(settings.get(), data.get(), nullptr);
        CSettingsDlg *dlg = window.content;
        QVERIFY(dlg->askItemsBox->isChecked());
        QVERIFY(!dlg->askImageBox->isChecked());
        dlg->askItemsBox->setChecked(false);
        dlg->askImageBox->setChecked(true);
        dlg->OnOk();
        QCOMPARE(data->options.value("askDeleteItemDB"), QStringLiteral("skip_ask"));
        // value() also returns an empty string for a missing key, so the next comparison alone
        // couldn't tell an empty entry from a removed one.
        QVERIFY(data->options.contains("askDeleteImage"));
        QCOMPARE(data->options.value("askDeleteImage"), QString());
        // Storing these options through OK doesn't count as a change to the collection.
        QVERIFY(!data->modified);
    }

    // The flags and the backup folder are stored as set; a new language is announced and
    // stored; an unset language counts as English.
    void otherValues_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("announced");
        QTest::newRow("same language") << "English"
                                       << "English" << false;
        QTest::newRow("unset, English chosen") << ""
                                               << "English" << false;
        QTest::newRow("new language") << "English"
                                      << "Deutsch" << true;
    }
    void otherValues()
    {
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(bool, announced);
        settings->language = before;
        // Both flags start false so that finding them true at the end proves that OK stored them.
        settings->saveGeometry = false;
        settings->hideDatabasePath = false;
        CSettingsDlgWin window(settings.get(), data.get(), nullptr);
        CSettingsDlg *dlg = window.content;
        QCOMPARE(dlg->languageBox->currentText(), QStringLiteral("English"));
        dlg->languageBox->setCurrentText(chosen);
        dlg->geometryBox->setChecked(true);
        dlg->hidePathBox->setChecked(true);
        // Typed text is expected back exactly, with its backslashes and without an added "/",
        // unlike a folder chosen through browse().
        dlg->backupFolderEdit->setText("C:\\typed\\by hand");

        ModalScript script;
        // Without an announcement the script has no steps, and the count of dialogs seen must then
        // be 0. A failing QCOMPARE inside the lambda leaves only the lambda, not the test
        // function.
        if (announced)
            script.then([](QWidget *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Information"));
                QVERIFY(dialog->findChild<QLabel *>()->text().contains(
                        "Please RESTART to change Language"));
                ModalScript::click("Ok")(dialog);
            });
        script.start();
        dlg->OnOk();
        QTRY_VERIFY(script.finished());
        QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join("; ")));
        QCOMPARE(script.seen.size(), announced ? 1 : 0);
        QCOMPARE(settings->language, chosen);
        QVERIFY(settings->saveGeometry);
        QVERIFY(settings->hideDatabasePath);
        QCOMPARE(settings->backupFolder, QStringLiteral("C:\\typed\\by hand"));
    }

    // "..." puts the chosen folder with a trailing "/" into the field; nothing is stored yet.
    void browse()
    {
        QTemporaryDir target;
        const QString before = settings->backupFolder;
        CSettingsDlgWin window(settings.get(), data.get(), nullptr);
        ModalScript script;
        // Queued before OnBrowse() is called, so that the folder dialog it opens is answered with
        // the temporary directory.
        script.then(ModalScript::choosePath(target.path()));
        script.start();
        window.content->OnBrowse();
        QTRY_VERIFY(script.finished());
        QCOMPARE(window.content->backupFolderEdit->text(), target.path() + "/");
        QCOMPARE(settings->backupFolder, before);
    }

    // The program ships its language list: a fresh start without a chosen language shows
    // English, whose file holds no translations, so every text stays the program's own.
    void shippedLanguages()
    {
        // A new object is used because init() replaces the language list of the shared settings
        // with two names of its own.
        CAppSettings fresh;
        QCOMPARE(fresh.languageNames, QStringList {QStringLiteral("English")});
        // value(0) gives an empty string for an empty list instead of asserting, so a missing
        // entry is reported as an ordinary test failure.
        QVERIFY2(QFileInfo::exists(fresh.languageFiles.value(0)),
                 qPrintable(fresh.languageFiles.value(0)));
        fresh.loadTranslation(fresh.languageFiles.value(0));
        QVERIFY(fresh.translations->isEmpty());
        fresh.language.clear();
        // The collection and the window point to the objects declared before them, and reverse
        // destruction order takes the window down first and the settings last.
        CDataFile empty(nullptr, &fresh);
        CSettingsDlgWin window(&fresh, &empty, nullptr);
        QCOMPARE(window.content->languageBox->currentText(), QStringLiteral("English"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
SK_TEST_MAIN(TestSettingsDlg)
#include "tst_settingsdlg.moc"
