/*
 * Checks the progress window and the fading status strip as plain widgets. A slot with a matching
 * _data method runs once per row and takes its input and expected result from that row; the other
 * slots build their own widgets, and no state is shared between them. The progress slots set
 * values or click the button, then read back the bar, label and cancel flags. Most of the strip
 * slots stop its timer and call the tick handler by hand, so the age of a message depends on the
 * loop and not on the clock.
 */
#include "cprogressdialog.h"
#include "cstatuswidget.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

class TestProgress : public QObject
{
    Q_OBJECT
private slots:
    void setValue_data()
    {
        // Rows must give their values in this column order and with these exact types, or QTest
        // stops the run; hence 25.0 and not 25 for the double.
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("barValue");
        QTest::addColumn<QString>("text");
        QTest::newRow("quarter of 200") << 0 << 200 << 25.0 << 25 << "12.5%";
        // The bar takes the whole part, 100, while the text uses the full value: 100.7 / 300 is
        // 33.57, shown as 33.6%. Working from the truncated 100 would give 33.3%.
        QTest::newRow("fraction truncated") << 0 << 300 << 100.7 << 100 << "33.6%";
        // The percentage is value over maximum, 100 / 200. Measuring from the minimum would give
        // 50 / 150, or 33.3%.
        QTest::newRow("minimum ignored in percent") << 50 << 200 << 100.0 << 100 << "50.0%";
        // A maximum of 0 must not lead to a division by zero; the text stays at 0.0%.
        QTest::newRow("no range yet") << 0 << 0 << 0.0 << 0 << "0.0%";
    }
    void setValue()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(double, value);
        CProgressDialog dialog(QStringLiteral("Loading..."),
                               QStringLiteral("Cancel"),
                               minimum,
                               maximum);
        dialog.setValue(value);
        QFETCH(int, barValue);
        QCOMPARE(dialog.value(), barValue);
        QFETCH(QString, text);
        QCOMPARE(dialog.bar()->format(), text);
    }

    void textsAndLayout()
    {
        CProgressDialog plain;
        QVERIFY(plain.button()->text().isEmpty());
        QCOMPARE(plain.size(), QSize(200, 45));
        QVERIFY(plain.windowModality() == Qt::WindowModal);

        CProgressDialog dialog(QStringLiteral("Saving database..."), QStringLiteral("Stop"), 0, 10);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Saving database..."));
        QCOMPARE(dialog.label()->text(), QStringLiteral("Saving database..."));
        QCOMPARE(dialog.button()->text(), QStringLiteral("Stop"));
        dialog.setText(QStringLiteral("Copying"));
        QCOMPARE(dialog.label()->text(), QStringLiteral("Copying"));
        dialog.resize(250, 80);
        dialog.show();
        // One line of text above the bar, the bar above the button, none overlapping.
        QVERIFY(dialog.label()->height() >= dialog.label()->fontMetrics().height());
        QVERIFY(dialog.bar()->geometry().top() > dialog.label()->geometry().bottom());
        QVERIFY(dialog.button()->geometry().top() > dialog.bar()->geometry().bottom());
        // QRect::bottom() is top plus height minus 1, so 79 is the last row inside a window 80
        // pixels high.
        QVERIFY(dialog.button()->geometry().bottom() < 80);
        QCOMPARE(dialog.bar()->width(), 240);
        dialog.hideCancel();
        QVERIFY(!dialog.button()->isVisible());
    }

    void cancelSetsFlagAndSignals()
    {
        CProgressDialog dialog(QStringLiteral("Work"), QStringLiteral("Cancel"), 0, 10);
        QSignalSpy spy(&dialog, &CProgressDialog::canceled);
        dialog.show();
        QVERIFY(!dialog.wasCanceled());
        // The second click must signal again, so the first one may neither disable the button nor
        // turn the flag back off.
        QTest::mouseClick(dialog.button(), Qt::LeftButton);
        QTest::mouseClick(dialog.button(), Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
        QVERIFY(dialog.wasCanceled());
        QVERIFY(dialog.progressCanceled());
    }

    // Engine code reaches the window through the factory the UI layer registers.
    void engineFactoryGivesStyledWindow()
    {
        auto settings = makeUiSettings();
        QWidget owner;
        // Declared after settings and owner, so it is destroyed before both. In the other order a
        // dialog parented to owner would be deleted by owner first and then again by this pointer.
        std::unique_ptr<CProgress> progress(CProgress::create(settings.get(), &owner));
        QVERIFY(progress);
        auto *dialog = dynamic_cast<CProgressDialog *>(progress.get());
        QVERIFY(dialog);
        QVERIFY(dialog->styleSheet().contains(settings->theme->progressStyle));
        QCOMPARE(dialog->size(), QSize(250, 80));
        // Nothing in the engine reads a cancel request: no button offers one.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->button()->isHidden());
        QCOMPARE(dialog->bar()->minimum(), 0);
        QCOMPARE(dialog->bar()->maximum(), 101);
        progress->setProgressValue(40);
        QCOMPARE(dialog->value(), 40);
    }

    void postMessage_data()
    {
        QTest::addColumn<int>("pause");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("first");
        QTest::newRow("quick finish replaces in place") << 900 << 1 << "Saving database...done";
        QTest::newRow("late finish stacks a line") << 1020 << 2 << "Saving database...";
    }
    void postMessage()
    {
        QFETCH(int, pause);
        CStatusWidget strip;
        strip.timer->stop();
        strip.postMessage(QStringLiteral("Saving database..."));
        QCOMPARE(strip.messages.size(), 1);
        // Calls the tick handler until the added ticks reach the pause, rounding up to a whole
        // tick. After 900 the new text still takes over the old line; after 1020 it gets its own.
        for (int t = 0; t < pause; t += strip.tick)
            strip.OnPTmr();
        strip.postMessage(QStringLiteral("Saving database...done"));
        QFETCH(int, lines);
        QCOMPARE(strip.messages.size(), lines);
        QFETCH(QString, first);
        QCOMPARE(strip.messages.first().text, first);
        QCOMPARE(strip.messages.last().text, QStringLiteral("Saving database...done"));
        QCOMPARE(strip.messages.last().age, 0);
    }

    // A command that saves and then opens inside another one: each finished text replaces the
    // line that announced it, and a second identical finished line is not added.
    void nestedCommandsLeaveNoStaleLines()
    {
        CStatusWidget strip;
        strip.timer->stop();
        for (int save = 0; save < 2; ++save) {
            strip.showMessage(QStringLiteral("Saving database..."));
            strip.postMessage(QStringLiteral("Saving database...done"));
        }
        strip.showMessage(QStringLiteral("Loading database..."));
        strip.postMessage(QStringLiteral("Loading database...done"));
        // This text has no announcing line of its own. It ends up in first place, where the
        // finished saving line is gone, and the loading result stays behind it.
        strip.postMessage(QStringLiteral("New document created"));
        QStringList lines;
        for (const sStatusMessage &message : qAsConst(strip.messages))
            lines << message.text;
        QCOMPARE(lines,
                 QStringList({QStringLiteral("New document created"),
                              QStringLiteral("Loading database...done")}));
    }

    void fading_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("alpha");
        // Offset and alpha depend on age alone. For the first second the line stands still at 11
        // and fully opaque; by 1680 it has moved to 56 and alpha has dropped to 0, which is when
        // it can no longer be seen.
        QTest::newRow("new") << 0 << 11 << 255;
        QTest::newRow("one second") << 1000 << 11 << 255;
        QTest::newRow("rising") << 1620 << 52 << 9;
        QTest::newRow("gone") << 1680 << 56 << 0;
    }
    void fading()
    {
        QFETCH(int, age);
        QFETCH(int, offset);
        QCOMPARE(CStatusWidget::messageOffset(age), offset);
        QFETCH(int, alpha);
        QCOMPARE(CStatusWidget::messageAlpha(age), alpha);
    }

    void messagesLeaveTogether()
    {
        CStatusWidget strip;
        strip.timer->stop();
        for (const char *text : {"a", "b", "c"})
            strip.showMessage(QLatin1String(text));
        int ticks = 0;
        // All three lines were added without a tick between them, so they must expire in the same
        // tick: the list goes straight from 3 entries to none, on the 34th call.
        while (!strip.messages.isEmpty()) {
            strip.OnPTmr();
            ++ticks;
            QVERIFY(strip.messages.isEmpty() || strip.messages.size() == 3);
        }
        QCOMPARE(ticks, 34);
    }

    // The strip paints the newest line above the oldest and the timer keeps running.
    void paintsMessages()
    {
        CStatusWidget strip;
        strip.resize(200, 40);
        QVERIFY(strip.timer->isActive());
        QCOMPARE(strip.timer->interval(), 60);
        strip.showMessage(QStringLiteral("Loading..."));
        // No event loop runs between showMessage and grab, so the running timer cannot age the
        // line and it is painted at full strength.
        const QImage picture = strip.grab().toImage();
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100;
        QVERIFY(dark > 10);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below, after the class.
SK_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
