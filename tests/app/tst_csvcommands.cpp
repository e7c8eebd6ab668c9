#include "appfixtures.h"
#include "appwindowfixtures.h"
#include "cdatagrid.h"
#include "chandoverreceiver.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "cshelfkeep.h"
#include "smallvolume.h"
#include "fs.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

using SkTest::ModalScript;

// The CSV commands of the central widget: export of all, the selected and the visible items,
// import into the open collection, their messages, and autosave and hand-over held back while
// they run. Also the category manager command, which changes the lists the grid shows.
class TestCsvCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;

    void open(int items)
    {
        const QString path = dir->filePath("books.zfk");
        writeCollectionFile(path, "Books", items, {}, [](CDataFile &file) {
            const int rating = file.findFieldByKey(QStringLiteral("rating"));
            for (int i = 0; i < file.records.size(); ++i)
                *static_cast<int *>(file.records.at(i)->values[rating]) = i % 5;
        });
        openCollectionDirectly(shelf, path);
        QCOMPARE(data->records.size(), items);
    }

    // Chooses the delimiter, checks that autosave and the hand-over wait, and clicks Ok.
    ModalScript::Step options(int delimiter)
    {
        return [this, delimiter](QWidget *dialog) {
            QVERIFY(shelf->busy);
            QVERIFY(shelf->autoSaveSuspensions > 0);
            QVERIFY(!shelf->handOverWelcome());
            dialog->findChildren<QComboBox *>().at(0)->setCurrentIndex(delimiter);
            ModalScript::click(QStringLiteral("Ok"))(dialog);
        };
    }

    int rowOf(const CDataFile::slinedata *item) const
    {
        const CDataGrid *grid = shelf->listWidget->grid;
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->data(Qt::UserRole).toInt() == item->itemId)
                return row;
        }
        return -1;
    }

    static QStringList lines(const QString &path)
    {
        QString text = QString::fromUtf8(fileBytes(path));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text.split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        window.reset(new FS);
        shelf = window->mainWidget;
        data = shelf->dataFile;
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
    }
    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    // The commands are offered once a collection is open.
    void wired()
    {
        for (const char *command : {"CShelfkeep::OnImportCSV", "CShelfkeep::OnExportCSV",
                                    "CShelfkeep::OnExportCSVSel", "CShelfkeep::OnExportCSVVisible"})
            QVERIFY(!CShelfkeep::commandsToCome().contains(QLatin1String(command)));
    }

    // All items, the selected rows, the visible rows; a name without suffix gets ".csv"; the
    // grid commands write ratings as stars.
    void exporting_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("rating");
        QTest::newRow("all") << "all" << 7 << "**";
        QTest::newRow("selected") << "selected" << 4 << QString(2, QChar(0x2605));
        QTest::newRow("visible") << "visible" << 7 << QString(2, QChar(0x2605));
    }
    void exporting()
    {
        QFETCH(QString, command);
        QFETCH(int, lines);
        QFETCH(QString, rating);
        open(5);
        shelf->listWidget->grid->selectRow(1);
        shelf->listWidget->grid->setSelectionMode(QAbstractItemView::MultiSelection);
        shelf->listWidget->grid->selectRow(2);
        ModalScript script;
        script.then(options(1)).then(ModalScript::choosePath(dir->filePath("out")));
        script.start();
        if (command == "all")
            shelf->OnExportCSV();
        else if (command == "selected")
            shelf->OnExportCSVSel();
        else
            shelf->OnExportCSVVisible();
        SkTest::verifyFinished(script);
        const QStringList written = TestCsvCommands::lines(dir->filePath("out.csv"));
        QCOMPARE(written.size(), lines);
        QVERIFY(written.at(0).startsWith("\"title\";\"thumb\";"));
        const int column = data->findFieldByKey("rating");
        bool found = false;
        for (const QString &line : written)
            found = found || line.split(';').value(column) == '"' + rating + '"';
        QVERIFY2(found, qPrintable(written.join('\n')));
        QVERIFY(!shelf->busy);
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // Cancelling the options or the file chooser writes nothing; a write error is reported,
    // never passed over.
    void exportFailures()
    {
        open(300);
        ModalScript cancel;
        cancel.then(ModalScript::click(QStringLiteral("Cancel")));
        cancel.start();
        shelf->OnExportCSV();
        SkTest::verifyFinished(cancel);

        // A full disk: the message names the file and the system's reason.
        SmallVolume volume;
        const QString path = volume.filePath("full.csv");
        ModalScript script;
        script.then(options(0))
                .then(ModalScript::choosePath(path))
                .then(ModalScript::expectMessage(QStringLiteral("Error"),
                                                 QStringLiteral("Can't write file!\n") + path + QStringLiteral("\n")
                                                         + volume.reason(),
                                                 QStringLiteral("Ok")));
        script.start();
        volume.fill(2048);
        shelf->OnExportCSV();
        volume.release();
        SkTest::verifyFinished(script);
        QVERIFY(volume.files().isEmpty());
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // An export read back adds the same items, reports the count and marks the collection
    // modified; the new items get unique ids and show in the grid.
    void importing()
    {
        open(4);
        const QString path = dir->filePath("books.csv");
        ModalScript out;
        out.then(options(2)).then(ModalScript::choosePath(path));
        out.start();
        shelf->OnExportCSV();
        SkTest::verifyFinished(out);
        data->modified = false;
        // The item on the page before the import stays the current one afterwards.
        shelf->listWidget->grid->setCurrentCell(rowOf(data->records.at(1)), 1);
        QCOMPARE(shelf->preview->item, data->records.at(1));

        ModalScript in;
        in.then(options(0))
                .then(ModalScript::choosePath(path))
                .then(ModalScript::expectMessage(QStringLiteral("Import"),
                                                 QStringLiteral("4 items successfully imported"),
                                                 QStringLiteral("Ok")));
        in.start();
        shelf->OnImportCSV();
        SkTest::verifyFinished(in);
        QCOMPARE(data->records.size(), 8);
        QVERIFY(data->modified);
        QCOMPARE(shelf->listWidget->grid->rowCount(), 8);
        QSet<quint64> ids;
        for (const CDataFile::slinedata *item : data->records)
            ids.insert(item->uniqueId);
        QCOMPARE(ids.size(), 8);
        QVERIFY(!ids.contains(0));
        const int title = data->findFieldByKey("title");
        QCOMPARE(*static_cast<QString *>(data->records.at(6)->values[title]),
                 *static_cast<QString *>(data->records.at(2)->values[title]));
        QCOMPARE(shelf->listWidget->grid->currentRow(), rowOf(data->records.at(1)));
        QCOMPARE(shelf->preview->item, data->records.at(1));
    }

    // A file that is not text, or does not fit, gets a message and changes nothing.
    void importRefused()
    {
        open(2);
        const QString path = dir->filePath("picture.csv");
        QImage picture(30, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(path, "PNG"));
        data->modified = false;
        ModalScript script;
        script.then(options(0))
                .then(ModalScript::choosePath(path))
                .then(ModalScript::expectMessage(QStringLiteral("Error"), QStringLiteral("not a text file"),
                                                 QStringLiteral("Ok")));
        script.start();
        shelf->OnImportCSV();
        SkTest::verifyFinished(script);
        QCOMPARE(data->records.size(), 2);
        QVERIFY(!data->modified);
    }

    // A Tags value on no list leaves the value out, not the file: the items come in and the
    // summary names what was left out. A first line of field titles is told the keys.
    void importLeavesOutUnknownTags()
    {
        open(2);
        const int genre = data->findFieldByKey("genre");
        QVERIFY(genre >= 0);
        const QString known = data->fields.at(genre).values.value(0);
        QVERIFY(!known.isEmpty());
        const QString path = dir->filePath("tags.csv");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QString("\"title\",\"genre\"\r\n\"title\",\"genre\"\r\n"
                          "\"Emma\",\"%1\"\r\n\"Dune\",\"Spacepunk;%1\"\r\n").arg(known).toUtf8());
        out.close();
        ModalScript in;
        in.then(options(0))
                .then(ModalScript::choosePath(path))
                .then(ModalScript::expectMessage(
                        QStringLiteral("Import"),
                        QStringLiteral("1 Tags value(s) on no list of the collection were left out: "
                                       "\"Spacepunk\" (%1). First lines: 4.")
                                .arg(data->fields.at(genre).title),
                        QStringLiteral("Ok")));
        in.start();
        shelf->OnImportCSV();
        SkTest::verifyFinished(in);
        QCOMPARE(data->records.size(), 4);
        QCOMPARE(*static_cast<QList<int> *>(data->records.at(3)->values[genre]), QList<int>({0}));

        const QString titles = dir->filePath("titles.csv");
        QFile head(titles);
        QVERIFY(head.open(QIODevice::WriteOnly));
        head.write("\"Title\",\"Genre\"\r\n\"Title\",\"Genre\"\r\n\"Emma\",\"\"\r\n");
        head.close();
        ModalScript refused;
        refused.then(options(0))
                .then(ModalScript::choosePath(titles))
                .then(ModalScript::expectMessage(QStringLiteral("Error"),
                                                 QStringLiteral("The keys of this collection: title (%1)")
                                                         .arg(data->fields.at(0).title),
                                                 QStringLiteral("Ok")));
        refused.start();
        shelf->OnImportCSV();
        SkTest::verifyFinished(refused);
        QCOMPARE(data->records.size(), 4);
    }

    // Pictures named outside the file's folder are loaded only when the user agrees, asked
    // once for the whole file.
    void picturesOutside()
    {
        open(1);
        QDir().mkpath(dir->filePath("elsewhere"));
        QDir().mkpath(dir->filePath("csv"));
        for (const char *name : {"elsewhere/a.jpg", "elsewhere/b.png"}) {
            QImage picture(20, 20, QImage::Format_RGB32);
            picture.fill(Qt::green);
            QVERIFY(picture.save(dir->filePath(name)));
        }
        const QString path = dir->filePath("csv/outside.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"title\",\"images\"\r\n\"Three\",\"/dev/zero\"\r\n"
                   "\"One\",\"../elsewhere/a.jpg\r\n\"\r\n"
                   "\"Two\",\"" + dir->filePath("elsewhere/b.png").toUtf8() + "\"\r\n");
        file.close();
        const int images = data->findFieldByKey("images");
        for (const QString &answer : {QStringLiteral("No"), QStringLiteral("Yes")}) {
            ModalScript script;
            script.then(options(0))
                    .then(ModalScript::choosePath(path))
                    .then(ModalScript::expectMessage(QStringLiteral("Question"),
                                                     QStringLiteral("outside its folder"), answer))
                    .then([](QWidget *summary) {
                        // An entry that names no picture file is not read, and is listed.
                        QString text;
                        for (const QLabel *label : summary->findChildren<QLabel *>())
                            text += label->text();
                        QVERIFY2(text.contains(QStringLiteral("name no picture file"))
                                         && text.contains(QStringLiteral("/dev/zero")),
                                 qPrintable(text));
                        ModalScript::expectMessage(QStringLiteral("Import"),
                                                   QStringLiteral("3 items successfully imported"),
                                                   QStringLiteral("Ok"))(summary);
                    });
            script.start();
            shelf->OnImportCSV();
            SkTest::verifyFinished(script);
            const int loaded = static_cast<CDataFile::ImageList *>(data->records.last()->values[images])->size();
            QCOMPARE(loaded, answer == QLatin1String("Yes") ? 1 : 0);
        }
        QCOMPARE(data->records.size(), 7);
    }

    // A collection handed over by a later start while the import runs opens once the import
    // has ended, not in the middle of it.
    void handOverWaits()
    {
        open(2);
        const QString other = writeCollectionFile(dir->filePath("other.zfk"), "Other", 1);
        const QString path = dir->filePath("two.csv");
        ModalScript out;
        out.then(options(0)).then(ModalScript::choosePath(path));
        out.start();
        shelf->OnExportCSV();
        SkTest::verifyFinished(out);

        ModalScript in;
        in.then(options(0))
                .then(ModalScript::choosePath(path))
                .then([this, other](QWidget *message) {
                    emit shelf->udpSocket->listReceived({QStringLiteral("prog"), other});
                    QApplication::processEvents();
                    QCOMPARE(data->fileName, QStringLiteral("books.zfk"));
                    ModalScript::click(QStringLiteral("Ok"))(message);
                })
                .then(ModalScript::click(QStringLiteral("No"))); // keep the import unsaved
        in.start();
        shelf->OnImportCSV();
        QCOMPARE(data->fileName, QStringLiteral("books.zfk"));
        QCOMPARE(data->records.size(), 4);
        QTRY_COMPARE(data->fileName, QStringLiteral("other.zfk"));
        SkTest::verifyFinished(in);
    }

    // The category manager command: the collection is marked modified and the grid columns
    // show the reordered list.
    void categoryManager()
    {
        open(3);
        data->modified = false;
        const int subject = data->findFieldByKey(QStringLiteral("subj"));
        const QString last = data->fields.at(subject).values.last();
        ModalScript script;
        script.then([this](QWidget *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Category Manager"));
            QVERIFY(shelf->busy);
            ModalScript::click(QStringLiteral("Z-A"))(window);
            ModalScript::click(QStringLiteral("Ok"))(window);
        });
        script.start();
        shelf->OnCategoryManager();
        SkTest::verifyFinished(script);
        QVERIFY(data->modified);
        QVERIFY(!shelf->busy);
        for (const CDataFile::sgridcolumn &column : data->gridColumns) {
            if (column.fieldIndex == subject)
                QCOMPARE(column.values, data->fields.at(subject).values);
        }
        QVERIFY(data->fields.at(subject).values.first() >= last);
    }
};

SK_TEST_MAIN(TestCsvCommands)
#include "tst_csvcommands.moc"
