#include "ceuladlg.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "startup.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QPushButton>

namespace {
// The user's answer to the agreement: a button, the Escape key or the title bar's close button.
SkTest::ModalScript::Step answerStep(const QString &answer)
{
    if (answer == QLatin1String("Escape"))
        return SkTest::ModalScript::key(Qt::Key_Escape);
    if (answer == QLatin1String("close"))
        return SkTest::ModalScript::closeWindow();
    return SkTest::ModalScript::click(answer);
}
} // namespace

class TestEula : public QObject
{
    Q_OBJECT
private slots:
    void windowAndText();
    void paragraphsWrapInTheView();
    void answers_data();
    void answers();
    void notShownWithSettingsFile();
};

void TestEula::windowAndText()
{
    CEulaDlg dialog;
    QCOMPARE(dialog.result, -1);
    QCOMPARE(dialog.minimumSize(), QSize(400, 400));
    QCOMPARE(dialog.maximumSize(), QSize(400, 400));
    QVERIFY(dialog.windowTitle().isEmpty());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags
              & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                 | Qt::WindowContextHelpButtonHint)));
    QCOMPARE(dialog.view->geometry(), QRect(10, 10, 380, 350));
    QVERIFY(dialog.view->isReadOnly());
    QCOMPARE(dialog.acceptButton->geometry(), QRect(110, 370, 80, 20));
    QCOMPARE(dialog.rejectButton->geometry(), QRect(210, 370, 80, 20));

    // Plain ASCII with CR LF line ends and nothing else.
    const QString text = CEulaDlg::agreementText();
    QVERIFY(text.size() > 1000);
    for (int i = 0; i < text.size(); ++i) {
        QVERIFY(text.at(i).unicode() < 128);
        if (text.at(i) == QLatin1Char('\n'))
            QCOMPARE(text.at(i - 1), QLatin1Char('\r'));
        if (text.at(i) == QLatin1Char('\r'))
            QCOMPARE(i + 1 < text.size() ? text.at(i + 1) : QChar(), QLatin1Char('\n'));
    }
}

// Each paragraph is one line of the text, so the view wraps it evenly to its own width: no
// line ends inside a sentence, and every paragraph shows as full lines up to its last.
void TestEula::paragraphsWrapInTheView()
{
    const QStringList lines = CEulaDlg::agreementText().split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (line.isEmpty() || line == lines.first())
            continue;
        QVERIFY2(line.endsWith(QLatin1Char('.')), qPrintable(line));
    }
    CEulaDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(SkTest::outputPath(QStringLiteral("eula")) + QStringLiteral("/agreement.png")));
    // The paragraphs on show are wrapped by the view into lines of their own width.
    QTextDocument *document = dialog.view->document();
    int wrapped = 0;
    for (QTextBlock block = document->begin(); block.isValid() && block.isVisible(); block = block.next()) {
        if (block.lineCount() > 1)
            ++wrapped;
    }
    QVERIFY2(wrapped >= 3, qPrintable(QString::number(wrapped)));
}

void TestEula::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Accept") << QStringLiteral("Accept") << 0 << true;
    QTest::newRow("Reject") << QStringLiteral("Reject") << -1 << false;
    QTest::newRow("Escape") << QStringLiteral("Escape") << -1 << false;
    QTest::newRow("title-bar close") << QStringLiteral("close") << -1 << false;
}

void TestEula::answers()
{
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(bool, accepted);
    SkTest::ModalScript script;
    script.then(answerStep(answer));
    script.start();
    CEulaDlg dialog;
    dialog.exec();
    QVERIFY(script.problems.isEmpty());
    QCOMPARE(dialog.result, result);

    // The start-up step answers the same way while no settings file exists, and writes nothing.
    const QString folder = SkTest::homePath() + QStringLiteral("/fresh");
    SkTest::ModalScript again;
    again.then(answerStep(answer));
    again.start();
    QCOMPARE(Startup::agreementAccepted(folder), accepted);
    QVERIFY(again.problems.isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
}

void TestEula::notShownWithSettingsFile()
{
    const QString folder = SkTest::homePath() + QStringLiteral("/known");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/zfkset.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SkTest::ModalScript script;
    script.graceMs = 200;
    script.start();
    QVERIFY(Startup::agreementAccepted(folder));
    QVERIFY(script.seen.isEmpty());
}

SK_TEST_MAIN(TestEula)
#include "tst_eula.moc"
