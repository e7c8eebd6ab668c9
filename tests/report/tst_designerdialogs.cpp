#include "clistreportdlg.h"
#include "clistreportdlgwin.h"
#include "cpapersizedlg.h"
#include "cpapersizedlgwin.h"
#include "designertestsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// The page properties dialog and the list report options dialog.
class TestDesignerDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

    std::unique_ptr<CPaperSizeDlgWin> open(bool sizeOnly, int mode, bool show = true)
    {
        std::unique_ptr<CPaperSizeDlgWin> window(new CPaperSizeDlgWin(settings.get(), nullptr, sizeOnly, mode));
        if (show) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                qWarning("window not exposed");
        }
        return window;
    }

    static void setSize(CPaperSizeDlg *dlg, const QString &w, const QString &h)
    {
        dlg->widthEdit->setText(w);
        dlg->heightEdit->setText(h);
    }

private slots:
    void initTestCase() { settings = makeDesignerSettings(); }

    void paperRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("paperIndex");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("editable");
        QTest::newRow("A4") << 9 << 9 << 1 << "210.00" << "297.00" << 0 << false;
        QTest::newRow("A5 after ISO 216") << 10 << 10 << 1 << "148.00" << "210.00" << 0 << false;
        QTest::newRow("A6 after ISO 216") << 11 << 11 << 1 << "105.00" << "148.00" << 0 << false;
        QTest::newRow("Ledger lies") << 5 << 5 << 0 << "17.00" << "11.00" << 1 << false;
        QTest::newRow("Letter") << 2 << 2 << 0 << "8.50" << "11.00" << 0 << false;
        QTest::newRow("separator jumps to Custom") << 7 << 0 << 0 << "8.5" << "11" << 0 << true;
    }

    void paperRows()
    {
        QFETCH(int, row);
        QFETCH(int, paperIndex);
        QFETCH(int, unit);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, orientation);
        QFETCH(bool, editable);
        auto window = open(false, CPaperSizeDlg::PAPER_PAGE);
        CPaperSizeDlg *dlg = window->content;
        dlg->paperCombo->setCurrentIndex(row);
        QCOMPARE(dlg->paperCombo->currentIndex(), paperIndex);
        QCOMPARE(dlg->unitsCombo->currentIndex(), unit);
        QCOMPARE(dlg->widthEdit->text(), width);
        QCOMPARE(dlg->heightEdit->text(), height);
        QCOMPARE(dlg->orientationCombo->currentIndex(), orientation);
        QCOMPARE(dlg->widthEdit->isEnabled(), editable);
        QCOMPARE(dlg->heightEdit->isEnabled(), editable);
        QCOMPARE(dlg->unitsCombo->isEnabled(), editable);

        // Back to Custom: the size is free again.
        dlg->paperCombo->setCurrentIndex(0);
        QVERIFY(dlg->widthEdit->isEnabled());
        QVERIFY(dlg->unitsCombo->isEnabled());
    }

    void unitsRoundTrip()
    {
        auto window = open(false, CPaperSizeDlg::PAPER_PAGE);
        CPaperSizeDlg *dlg = window->content;
        dlg->unitsCombo->setCurrentIndex(1);
        QCOMPARE(dlg->widthEdit->text(), QStringLiteral("215.90"));
        QCOMPARE(dlg->heightEdit->text(), QStringLiteral("279.40"));
        dlg->unitsCombo->setCurrentIndex(0);
        QCOMPARE(dlg->widthEdit->text(), QStringLiteral("8.50"));
        QCOMPARE(dlg->heightEdit->text(), QStringLiteral("11.00"));
    }

    // Callers match the page's own size before the window is on screen; whatever paper it
    // matches, OK gives back the page the way it was turned.
    void matchPaperSize_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("paperIndex");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("shownWidth");
        QTest::addColumn<QString>("shownHeight");
        QTest::addColumn<double>("okWidth");
        QTest::addColumn<double>("okHeight");
        QTest::newRow("A4 landscape stays landscape")
                << "11.69" << "8.27" << 9 << 1 << "297.00" << "210.00" << 297 / 25.4 << 210 / 25.4;
        QTest::newRow("A4 portrait") << "8.27" << "11.69" << 9 << 0 << "210.00" << "297.00"
                                     << 210 / 25.4 << 297 / 25.4;
        QTest::newRow("A5 landscape") << "8.27" << "5.83" << 10 << 1 << "210.00" << "148.00"
                                      << 210 / 25.4 << 148 / 25.4;
        QTest::newRow("Ledger as it comes") << "17" << "11" << 5 << 1 << "17.00" << "11.00" << 17.0 << 11.0;
        QTest::newRow("within tolerance") << "8.5" << "11.01" << 2 << 0 << "8.50" << "11.00" << 8.5 << 11.0;
        QTest::newRow("no paper") << "8.5" << "11.05" << 0 << 0 << "8.5" << "11.05" << 8.5 << 11.05;
    }

    void matchPaperSize()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, paperIndex);
        QFETCH(int, orientation);
        QFETCH(QString, shownWidth);
        QFETCH(QString, shownHeight);
        QFETCH(double, okWidth);
        QFETCH(double, okHeight);
        auto window = open(false, CPaperSizeDlg::PAPER_PAGE, false);
        CPaperSizeDlg *dlg = window->content;
        setSize(dlg, width, height);
        dlg->matchPaperSize();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(dlg->paperCombo->currentIndex(), paperIndex);
        QCOMPARE(dlg->orientationCombo->currentIndex(), orientation);
        QCOMPARE(dlg->widthEdit->text(), shownWidth);
        QCOMPARE(dlg->heightEdit->text(), shownHeight);
        dlg->okButton->click();
        QCOMPARE(dlg->result, 0);
        QVERIFY(qAbs(dlg->widthInches - okWidth) < 1e-9);
        QVERIFY(qAbs(dlg->heightInches - okHeight) < 1e-9);
    }

    void typedSizeFollowsOrientation_data()
    {
        QTest::addColumn<bool>("sizeOnly");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::newRow("report form swaps") << false << "8" << "12";
        QTest::newRow("size-only form keeps") << true << "12" << "8";
    }

    void typedSizeFollowsOrientation()
    {
        QFETCH(bool, sizeOnly);
        QFETCH(QString, width);
        QFETCH(QString, height);
        auto window = open(sizeOnly, CPaperSizeDlg::PAPER_PAGE);
        CPaperSizeDlg *dlg = window->content;
        setSize(dlg, QStringLiteral("12"), QStringLiteral("8"));
        emit dlg->widthEdit->editingFinished();
        QCOMPARE(dlg->widthEdit->text(), width);
        QCOMPARE(dlg->heightEdit->text(), height);
    }

    // A block that happens to have a paper's size must still be resizable: the size-only
    // form has no paper list to go back to Custom with.
    void sizeOnlyFormStaysEditable()
    {
        auto window = open(true, CPaperSizeDlg::PAPER_PAGE, false);
        CPaperSizeDlg *dlg = window->content;
        setSize(dlg, QStringLiteral("8.27"), QStringLiteral("11.69"));
        dlg->matchPaperSize();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(dlg->paperCombo->isHidden());
        QVERIFY(dlg->widthEdit->isEnabled());
        QVERIFY(dlg->heightEdit->isEnabled());
        QVERIFY(dlg->unitsCombo->isEnabled());
        setSize(dlg, QStringLiteral("100"), QStringLiteral("50"));
        dlg->okButton->click();
        QCOMPARE(dlg->widthInches, 100 / 25.4);
        QCOMPARE(dlg->heightInches, 50 / 25.4);
    }

    void okClampsSizes_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<double>("okWidth");
        QTest::addColumn<double>("okHeight");
        QTest::newRow("zero") << 0 << "0" << "11" << 0.1 << 11.0;
        QTest::newRow("too large") << 0 << "80" << "11" << 50.0 << 11.0;
        QTest::newRow("not numbers") << 0 << "wide" << "" << 0.1 << 0.1;
        QTest::newRow("negative") << 0 << "-4" << "3" << 0.1 << 3.0;
        QTest::newRow("millimetres") << 1 << "2540" << "25.4" << 50.0 << 1.0;
    }

    void okClampsSizes()
    {
        QFETCH(int, unit);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(double, okWidth);
        QFETCH(double, okHeight);
        auto window = open(false, CPaperSizeDlg::PAPER_PAGE);
        CPaperSizeDlg *dlg = window->content;
        dlg->unitsCombo->setCurrentIndex(unit);
        setSize(dlg, width, height);
        dlg->okButton->click();
        QCOMPARE(dlg->result, 0);
        QCOMPARE(dlg->widthInches, okWidth);
        QCOMPARE(dlg->heightInches, okHeight);
        QVERIFY(!window->isVisible());
    }

    void cardSizesClamped_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("okWidth");
        QTest::addColumn<QString>("okHeight");
        QTest::newRow("zero card") << "0" << "abc" << QString::number(CPaperSizeDlg::minCardSteps)
                                   << QString::number(CPaperSizeDlg::minCardSteps);
        QTest::newRow("huge card") << "99999" << "127" << QString::number(CPaperSizeDlg::maxCardSteps)
                                   << "127";
    }

    void cardSizesClamped()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, okWidth);
        QFETCH(QString, okHeight);
        auto window = open(false, CPaperSizeDlg::PAPER_CARD);
        CPaperSizeDlg *dlg = window->content;
        QVERIFY(dlg->paperCombo->isHidden());
        QVERIFY(dlg->unitsCombo->isHidden());
        QCOMPARE(window->windowTitle(), QStringLiteral("Card Properties"));
        setSize(dlg, width, height);
        dlg->okButton->click();
        QCOMPARE(dlg->widthEdit->text(), okWidth);
        QCOMPARE(dlg->heightEdit->text(), okHeight);
    }

    void pagesCombo_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pages");
        QTest::newRow("all") << 3 << "All" << 0;
        QTest::newRow("seven") << 0 << "7" << 7;
        QTest::newRow("capped") << 0 << "250000" << 100000;
        QTest::newRow("too long for a number") << 0 << "99999999999999999999" << 100000;
        QTest::newRow("text") << 4 << "several" << 0;
        QTest::newRow("negative") << 4 << "-3" << 0;
    }

    void pagesCombo()
    {
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(int, pages);
        auto window = open(true, CPaperSizeDlg::PAPER_PAGE, false);
        CPaperSizeDlg *dlg = window->content;
        dlg->pages = start;
        dlg->addPagesCombo();
        QCOMPARE(dlg->pagesCombo->currentText(), start > 0 ? QString::number(start) : QStringLiteral("All"));
        QVERIFY(dlg->widthEdit->isHidden());
        QCOMPARE(dlg->sizeLabel->text(), QStringLiteral("Pages"));
        dlg->pagesCombo->setEditText(typed);
        dlg->okButton->click();
        QCOMPARE(dlg->pages, pages);
    }

    void cancelKeepsResult_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Cancel") << false;
        QTest::newRow("title bar") << true;
    }

    void cancelKeepsResult()
    {
        QFETCH(bool, titleBar);
        auto window = open(false, CPaperSizeDlg::PAPER_PAGE);
        if (titleBar)
            window->close();
        else
            window->content->cancelButton->click();
        QCOMPARE(window->content->result, -1);
        QVERIFY(!window->isVisible());
    }

    void listReportDialog_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Ok") << 0 << 1;
        QTest::newRow("Cancel") << 1 << 0;
        QTest::newRow("title bar") << 2 << 0;
    }

    void listReportDialog()
    {
        QFETCH(int, how);
        QFETCH(int, result);
        CListReportDlgWin window(nullptr, settings.get(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("PDF List Report"));
        QCOMPARE(window.minimumSize(), QSize(800, 600));
        QCOMPARE(window.maximumSize(), QSize(800, 600));
        QCOMPARE(window.content->okButton->pos(), QPoint(410, 570));
        QCOMPARE(window.content->cancelButton->pos(), QPoint(290, 570));
        if (how == 0)
            window.content->okButton->click();
        else if (how == 1)
            window.content->cancelButton->click();
        else
            window.close();
        QCOMPARE(window.content->result, result);
        QVERIFY(!window.isVisible());
    }
};

SK_TEST_MAIN(TestDesignerDialogs)
#include "tst_designerdialogs.moc"
