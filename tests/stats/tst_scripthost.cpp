/*
 * Runs small scripts against a collection of three books and checks what they report, how they
 * fail and what they can reach. The collection is rebuilt before every test function and every
 * data row, so a test may damage it freely. Each test makes its own host, and scripts report
 * through DB.outRes; run() hands back that value and, if asked, the error flag, while the message
 * stays in the host. Tests that use one host for several runs do so to show that neither values
 * nor failures carry over.
 */
#include "cdatafile.h"
#include "cinterfacescriptdb.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QElapsedTimer>
#include <QKeyEvent>

// Scripts reading the items of a collection through the global "DB".
class TestScriptHost : public QObject
{
    Q_OBJECT
    std::unique_ptr<CDataFile> file;
    // What addField returned for "price", set anew by init(). The same number selects the field in
    // the file and its value in an item, which everyRunStartsAfresh() uses to remove both.
    int price = 0;

    // The value comes back even when the script failed, so a caller that passes no error pointer
    // sees a failure only as a wrong number.
    double run(CInterfaceScriptDB &host, const QString &script, bool *error = nullptr)
    {
        bool failed = false;
        const double value = host.runScript(script, &failed);
        if (error)
            *error = failed;
        return value;
    }

private slots:
    void init()
    {
        // Assigning the new file destroys the previous one; hosts that pointed to it were locals
        // of a finished test.
        file = std::make_unique<CDataFile>(nullptr, nullptr);
        SkCollectionBuilder b(file.get());
        b.emptyTemplate();
        price = b.addField(CDataFile::FT_NUMBER, "price");
        b.addField(CDataFile::FT_INTEGER, "pages");
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_FIXEDCATEGORY, "shelf", {"A", "B"});
        b.addField(CDataFile::FT_TEXT, "notes");
        b.addField(CDataFile::FT_DATE, "bought");
        b.addField(CDataFile::FT_RATING, "stars");
        b.addField(CDataFile::FT_TAGS, "tags", {"x", "y"});
        b.addField(CDataFile::FT_AUTHORS, "authors");
        b.addField(CDataFile::FT_TIME, "length");
        b.addField(CDataFile::FT_FORMULA, "calc", {"f_price * 2"});
        // These are exact binary fractions, so sums and doubles have no rounding: 4.5 + 10.25 +
        // 0.75 is exactly 15.5.
        const double prices[] = {4.5, 10.25, 0.75};
        for (int i = 0; i < 3; ++i) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "price", prices[i]);
            b.set(item, "pages", 100 * (i + 1));
            b.set(item, "title", QStringLiteral("Book %1").arg(i));
            b.set(item, "shelf", QStringLiteral("B"));
            b.set(item, "notes", QStringLiteral("long text"));
            b.set(item, "bought", SkCollectionBuilder::packDate(2020, 1, 2));
            b.set(item, "stars", 4);
            b.set(item, "tags", QVariantList {1});
            b.set(item, "authors", QStringList {"Ann"});
            b.set(item, "length", SkCollectionBuilder::packTime(1, 2, 3));
            // Stored by hand to agree with the formula f_price * 2; the item in row 1 holds 20.5.
            b.set(item, "calc", prices[i] * 2);
        }
    }

    void readsItemValues_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("expected");
        // With no call to DB.outRes the result is 0, and that is not an error.
        QTest::newRow("nothing reported") << "" << 0.0;
        QTest::newRow("item count") << "DB.outRes(db_total)" << 3.0;
        QTest::newRow("sum of a number field")
                << "var s = 0; for (var i = 0; i < db_total; i++) s += DB.getItemNumber(f_price, i);"
                   " DB.outRes(s)"
                << 15.5;
        QTest::newRow("integer") << "DB.outRes(DB.getItemNumber(f_pages, 2))" << 300.0;
        QTest::newRow("formula result") << "DB.outRes(DB.getItemNumber(f_calc, 1))" << 20.5;
        // packTime(1, 2, 3) reads as 1 * 3600 + 2 * 60 + 3 = 3723.
        QTest::newRow("time in seconds") << "DB.outRes(DB.getItemNumber(f_length, 0))" << 3723.0;
        // init() fills all four fields, so the zeros come from the field types and not from
        // missing values.
        QTest::newRow("date, rating, tags, authors give 0")
                << "DB.outRes(DB.getItemNumber(f_bought, 0) + DB.getItemNumber(f_stars, 0)"
                   " + DB.getItemNumber(f_tags, 0) + DB.getItemNumber(f_authors, 0))"
                << 0.0;
        // Valid rows are 0 to 2. The brackets join the two texts before the length is taken, so an
        // undefined result would show up as the word "undefined" and not as 0.
        QTest::newRow("rows outside the list")
                << "DB.outRes(DB.getItemNumber(f_price, -1) + DB.getItemNumber(f_price, db_total)"
                   " + (DB.getItemString(f_title, -1) + DB.getItemString(f_title, 3)).length)"
                << 0.0;
        QTest::newRow("texts of string and fixed category")
                << "DB.outRes(DB.getItemString(f_title, 1) == 'Book 1'"
                   " && DB.getItemString(f_shelf, 0) == 'B' ? 1 : 2)"
                << 1.0;
        // The added 7 tells an empty text from a script that reported nothing, which would give 0.
        QTest::newRow("a text field reads empty")
                << "DB.outRes(DB.getItemString(f_notes, 0).length + 7)" << 7.0;
        // A price turned into text would be "4.5", giving 3 + 7 = 10.
        QTest::newRow("a number field reads no text")
                << "DB.outRes(DB.getItemString(f_price, 0).length + 7)" << 7.0;
        QTest::newRow("a key that names no field")
                << "DB.outRes(DB.getItemNumber('nothing', 0) + DB.getItemString('x', 0).length)"
                << 0.0;
        QTest::newRow("last expression plays no part") << "DB.outRes(2); 99" << 2.0;
    }
    void readsItemValues()
    {
        QFETCH(QString, script);
        QFETCH(double, expected);
        CInterfaceScriptDB host(file.get());
        // Starts as true, so the check below passes only if the run cleared it. Rows that expect 0
        // depend on this, because a script that broke off early would also give 0.
        bool error = true;
        QCOMPARE(run(host, script, &error), expected);
        QVERIFY2(!error, qPrintable(host.lastErrorText()));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("message");
        // Text that does not parse is not run at all, so nothing gets reported before the error.
        QTest::newRow("syntax error") << "DB.outRes(1 +* 2)" << 0.0 << "SyntaxError";
        QTest::newRow("unknown name") << "DB.outRes(item_id)" << 0.0 << "item_id";
        // A value reported before the throw is kept: the run returns 1.5 and the error flag
        // together.
        QTest::newRow("reported, then thrown")
                << "DB.outRes(1.5); throw new Error('broken')" << 1.5 << "broken";
        // A thrown number is no Error object and has no message property, so its own text has to
        // serve as the message.
        QTest::newRow("a thrown plain value") << "throw 5" << 0.0 << "5";
    }
    void failuresAreReported()
    {
        QFETCH(QString, script);
        QFETCH(double, expected);
        QFETCH(QString, message);
        CInterfaceScriptDB host(file.get());
        bool error = false;
        QCOMPARE(run(host, script, &error), expected);
        QVERIFY(error);
        QVERIFY2(host.lastErrorText().contains(message), qPrintable(host.lastErrorText()));
        // The host goes on working.
        QCOMPARE(run(host, "DB.outRes(3)", &error), 3.0);
        QVERIFY(!error);
    }

    // One host serves many runs (the statistics panel keeps one): nothing of a run survives it.
    void everyRunStartsAfresh()
    {
        CInterfaceScriptDB host(file.get());
        // An assignment without var makes a global, and Math is a shared built-in object; both
        // would still be there if the next run used the same global object.
        QCOMPARE(run(host, "leftOver = 41; Math.answer = 1; DB.outRes(7)"), 7.0);
        bool error = true;
        QCOMPARE(run(host, "", &error), 0.0);
        QVERIFY(!error);
        QCOMPARE(run(host,
                     "DB.outRes(typeof leftOver == 'undefined' && Math.answer === undefined)"),
                 1.0);

        // A field removed since the last run: its name and key are gone, never another field's.
        QCOMPARE(run(host, "DB.outRes(DB.getItemNumber(f_price, 0))"), 4.5);
        file->fields.remove(price);
        // The copy lets the default record be appended without making it an item of the
        // collection; it holds values per field too and must lose this one like the rest.
        QVector<CDataFile::slinedata *> holders = file->records;
        holders << file->defaultRecord;
        for (CDataFile::slinedata *item : holders) {
            // The value is released while the item still leads to it; after the removal the same
            // number could select another field's value.
            CDataFile::deleteValue(item->values.at(price));
            item->values.remove(price);
        }
        QCOMPARE(run(host, "DB.outRes(typeof f_price == 'undefined' ? 1 : 2)"), 1.0);
        // The added 1 separates a reading of 0 from a run that reported nothing.
        QCOMPARE(run(host, "DB.outRes(DB.getItemNumber('price', 0) + 1)"), 1.0);
        QCOMPARE(run(host, "DB.outRes(DB.getItemNumber(f_pages, 0))"), 100.0);
    }

    // Scripts see the collection through "DB" and the item names only.
    void onlyTheCollectionIsExposed()
    {
        CInterfaceScriptDB host(file.get());
        const QStringList standard = {
                "Math", "NaN", "undefined", "Infinity", "JSON", "Object", "Function", "Array",
                "Boolean", "String", "Number", "Date", "RegExp", "Error", "EvalError",
                "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError", "eval",
                "parseInt", "parseFloat", "isNaN", "isFinite", "escape", "unescape", "decodeURI",
                "decodeURIComponent", "encodeURI", "encodeURIComponent"};
        bool error = true;
        // getOwnPropertyNames also lists properties that a for-in loop skips. The list is the
        // value of the last expression, so it is read with lastValue() and not through DB.outRes.
        host.runScript("Object.getOwnPropertyNames(this).join(',')", &error);
        QVERIFY(!error);
        QStringList seen = host.lastValue().toString().split(',');
        for (const QString &name : standard)
            seen.removeAll(name);
        seen.sort();
        QStringList expected = host.scriptGlobals();
        expected.sort();
        QCOMPARE(seen, expected);
        // Comparing two lists would not notice a name missing from both, so two expected names are
        // checked directly.
        QVERIFY(expected.contains("f_price") && expected.contains("DB"));

        // deleteLater, objectName and destroyed are a slot, a property and a signal of every
        // QObject. typeof does not throw on missing names, and the last condition shows that DB
        // itself still works.
        QCOMPARE(run(host, "DB.outRes(typeof DB.deleteLater == 'undefined'"
                           " && typeof DB.objectName == 'undefined'"
                           " && typeof DB.destroyed == 'undefined' && typeof print == 'undefined'"
                           " && typeof importExtension == 'undefined'"
                           " && typeof DB.findChild == 'undefined'"
                           " && typeof DB.findChildren == 'undefined'"
                           " && typeof DB.getItemNumber == 'function' ? 1 : 0)"),
                 1.0);
    }

    void emptyCollection()
    {
        CDataFile empty(nullptr, nullptr);
        SkCollectionBuilder(&empty).emptyTemplate();
        SkCollectionBuilder(&empty).addField(CDataFile::FT_NUMBER, "price");
        CInterfaceScriptDB host(&empty);
        // 0 * 10 + 0 + 5: the 5 proves that the script ran to its end although row 0 does not
        // exist.
        QCOMPARE(run(host, "DB.outRes(db_total * 10 + DB.getItemNumber(f_price, 0) + 5)"), 5.0);
    }

    // An endless script ends with an error at the time limit; meanwhile timers and painting
    // go on, input is held back and a second run on the same host is refused.
    void endlessScriptIsStopped()
    {
        CInterfaceScriptDB host(file.get());
        host.setTimeLimit(600);
        QObject target;
        int keysSeen = 0;
        class KeyCounter : public QObject
        {
        public:
            int *count;
            explicit KeyCounter(int *count) : count(count) { }
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress)
                    ++*count;
                // False lets the event through, so the counter itself never holds a key back.
                return false;
            }
        } counter(&keysSeen);
        target.installEventFilter(&counter);

        int ticks = 0;
        bool innerError = false;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        // Nothing but the running script can let this timer fire, since no other event loop is
        // active. If it never fired, innerError would stay false and fail the test below.
        QTimer::singleShot(150, this, [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &key);
            // A failing QVERIFY leaves only this lambda; the failure is still recorded for the
            // test.
            QVERIFY(host.isRunning());
            host.runScript("DB.outRes(8)", &innerError);
        });

        QElapsedTimer clock;
        clock.start();
        bool error = false;
        QCOMPARE(run(host, "DB.outRes(4); while (1) {}", &error), 4.0);
        const qint64 took = clock.elapsed();
        ticker.stop();
        QVERIFY(error);
        // The lower bound allows for a limit that strikes slightly early, the upper one for a slow
        // machine.
        QVERIFY2(took >= 550 && took < 5000, qPrintable(QString::number(took)));
        QVERIFY2(host.lastErrorText().contains("stopped"), qPrintable(host.lastErrorText()));
        // The engine looks at events after so much of its own processor time, which on a busy
        // machine is less often than the wall clock says.
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QVERIFY(innerError);
        // Gives a key that was merely postponed the chance to arrive, so the zero below means it
        // was dropped.
        QCoreApplication::processEvents();
        QCOMPARE(keysSeen, 0);
        QVERIFY(!host.isRunning());
        QCOMPARE(run(host, "DB.outRes(9)", &error), 9.0);
        QVERIFY(!error);
    }
};

SK_TEST_MAIN_CORE(TestScriptHost)
#include "tst_scripthost.moc"
