/*
 * Each row of the windows slot selects one theme and walks through the toolkit's dialogs with it.
 * A modal builder is run by shootBuilder, whose scripted step grabs the window while it is open
 * and then closes it; the other widgets are shown or grabbed directly. Both routes end in store,
 * which saves the PNG and counts the pixels that stand out, and nearly all windows also go through
 * the layout check. The settings made in initTestCase are shared by all of them, and the paths
 * collected on the way are counted at the end.
 */
#include "ccolordialog.h"
#include "cinfodlg.h"
#include "cinfodlgwin.h"
#include "cstatuswidget.h"
#include "ctextdlg.h"
#include "ctextdlgwin.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTextEdit>

using SkTest::ModalScript;

// Renders every window of the shared toolkit in each colour theme into PNG files for review,
// and checks that each picture has a drawn body and readable text, that no text is cut off,
// that unticked check boxes show their box and that open combo lists keep the current entry
// readable.
class TestWindowPictures : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Filled by store and read only for the summary in cleanupTestCase.
    QStringList written;

    // Pixels that stand out from the picture's most common colour.
    static int inkPixels(const QImage &image, int threshold)
    {
        // The most common colour is taken as the background, so no theme colour has to be known
        // here.
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        QRgb common = 0;
        int best = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > best) {
                best = it.value();
                common = it.key();
            }
        }
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAbs(qGray(image.pixel(x, y)) - qGray(common)) > threshold;
        return ink;
    }

    // `textArea` is where the picture must show text.
    void store(const QImage &picture, const QRect &textArea, const QString &window)
    {
        // The area has to be in picture pixels. Callers pass a widget geometry, which is relative
        // to its parent, so that parent must start at the window's top left corner.
        const QImage text = picture.copy(textArea);
        // Puts the theme into the file name so that rows do not overwrite each other: "Blue Sky"
        // gives names such as question-bluesky.png.
        const QString theme = settings->theme->themeNames.at(settings->theme->currentTheme())
                                      .toLower()
                                      .remove(QLatin1Char(' '));
        const QString path = SkTest::outputPath(QStringLiteral("windows")) + QLatin1Char('/')
                             + window + QLatin1Char('-') + theme + QStringLiteral(".png");
        // A failed check in this helper leaves only the helper; the slot goes on to the next
        // window, but the failure is still recorded for the row.
        QVERIFY(picture.save(path));
        // Added once the file is on disk and before the pixel checks, so a picture that fails them
        // is still counted.
        written << path;
        // The whole picture needs more than 100 pixels over the low threshold. The text area needs
        // only 20, but over twice the contrast, so faint text does not pass.
        QVERIFY2(inkPixels(picture, 40) > 100, qPrintable(path + " looks blank"));
        QVERIFY2(inkPixels(text, 80) > 20, qPrintable(path + " shows no text"));
    }

    void expectLooksRight(QWidget *window, const QString &name)
    {
        const QStringList faults = SkLook::faults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(name + ": " + faults.join(QStringLiteral("; "))));
    }

    // Runs a builder and photographs its window before closing it.
    void shootBuilder(const QString &window, const std::function<void()> &builder)
    {
        ModalScript script;
        // The step captures local variables by reference, which holds because script and builder
        // both end inside this method. It grabs the picture first and closes last, since closing
        // is what lets the builder return.
        script.then([&](QWidget *dialog) {
            auto *info = qobject_cast<CInfoDlgWin *>(dialog);
            QVERIFY(info);
            store(dialog->grab().toImage(), info->content->textLabel->geometry(), window);
            expectLooksRight(dialog, window);
            dialog->close();
        });
        // Has to come before the builder, which is expected to block until its window is closed;
        // afterwards there would be nothing left to drive the dialog.
        script.start();
        builder();
        // Fails if the builder returned without its window ever being handled by the step.
        QVERIFY(script.finished());
    }

private slots:
    void initTestCase() { settings = makeUiSettings(); }

    void windows_data()
    {
        QTest::addColumn<int>("theme");
        // The rows use the theme index directly, so this count has to match the seven entries of
        // themeNames.
        for (int i = 0; i < 7; ++i)
            QTest::newRow(qPrintable(QStringLiteral("theme %1").arg(i))) << i;
    }

    void windows()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        CAppSettings *s = settings.get();
        QString password;
        // These variables only give the builders something to point at. The windows are closed
        // rather than accepted, and the values are not looked at afterwards.
        QString a = QStringLiteral("old"), b, c;
        QString name = QStringLiteral("Unread");
        int index = 0;
        bool flag = false;

        shootBuilder(QStringLiteral("question"), [&] {
            CInfoDlgWin::question(QStringLiteral("Question"),
                                  QStringLiteral("Save changes to \"Books.zfk\"?"),
                                  s,
                                  nullptr,
                                  &flag);
        });
        shootBuilder(QStringLiteral("message"), [&] {
            CInfoDlgWin::message(QStringLiteral("Information"),
                                 QStringLiteral("The collection was saved."),
                                 s,
                                 nullptr);
        });
        shootBuilder(QStringLiteral("printscope"), [&] { CInfoDlgWin::printScope(s, nullptr); });
        shootBuilder(QStringLiteral("copyorshortcut"), [&] {
            CInfoDlgWin::copyOrShortcut(QStringLiteral("File"),
                                        QStringLiteral("Copy the file into the collection?"),
                                        s,
                                        nullptr);
        });
        shootBuilder(QStringLiteral("updateavailable"), [&] {
            CInfoDlgWin::updateAvailable(QStringLiteral("Update"),
                                         QStringLiteral("A new version is available."),
                                         s,
                                         nullptr);
        });
        shootBuilder(QStringLiteral("picturebox"), [&] {
            CInfoDlgWin::pictureBox(QStringLiteral("Support"),
                                    QStringLiteral("Thank you!"),
                                    QStringLiteral("Open page"),
                                    s,
                                    s->imagesFolder + QStringLiteral("logo.png"),
                                    nullptr,
                                    QStringLiteral("Close"));
        });
        shootBuilder(QStringLiteral("customquestion"), [&] {
            CInfoDlgWin::customQuestion(QStringLiteral("Import"),
                                        QStringLiteral("Merge or replace?"),
                                        QStringLiteral("Merge"),
                                        s,
                                        nullptr,
                                        QStringLiteral("Replace"));
        });
        shootBuilder(QStringLiteral("passwordrequest"),
                     [&] { CInfoDlgWin::passwordRequest(s, &password, nullptr); });
        shootBuilder(QStringLiteral("changepassword"),
                     [&] { CInfoDlgWin::changePassword(s, &a, &b, &c, nullptr); });
        shootBuilder(QStringLiteral("newfiltername"),
                     [&] { CInfoDlgWin::newFilterName(s, &name, nullptr); });
        shootBuilder(QStringLiteral("editname"), [&] { CInfoDlgWin::editName(s, &name, nullptr); });
        shootBuilder(QStringLiteral("searchtext"), [&] {
            CInfoDlgWin::searchText(s,
                                    &name,
                                    {QStringLiteral("All fields"), QStringLiteral("Title")},
                                    &index,
                                    nullptr);
        });
        shootBuilder(QStringLiteral("backupfolder"), [&] {
            CInfoDlgWin::backupFolderQuestion(QStringLiteral("Backup"), s, nullptr);
        });

        {
            CProgressDialog progress(QStringLiteral("Loading..."), QStringLiteral("Cancel"), 0, 200);
            progress.setStyleSheet(s->theme->currentSheets[CThemeResources::BodySheet]
                                   + s->theme->progressStyle);
            // The same size as the window the engine factory creates, so the picture shows the
            // layout that users get. The value 85 of 200 reads as 42.5%.
            progress.setFixedSize(250, 80);
            progress.setValue(85);
            progress.show();
            store(progress.grab().toImage(),
                  progress.label()->geometry(),
                  QStringLiteral("progress"));
            expectLooksRight(&progress, QStringLiteral("progress"));
        }
        {
            QWidget panel;
            panel.resize(300, 40);
            s->theme->applyStyle(&panel, CThemeResources::BodyRole);
            // The panel owns the strip and deletes it at the end of the block.
            auto *strip = new CStatusWidget(&panel);
            strip->setGeometry(0, 0, 300, 40);
            strip->setStyleSheet(QStringLiteral("background: transparent;"));
            // Both lines go in through showMessage, which adds without replacing; postMessage
            // would put the second text in place of the first and leave a single line.
            strip->showMessage(QStringLiteral("Saving database..."));
            strip->showMessage(QStringLiteral("Saving database...done"));
            // Grabs the panel and not the strip, because the strip is transparent and its text has
            // to be judged on the themed background behind it.
            const QImage picture = panel.grab().toImage();
            store(picture, strip->geometry(), QStringLiteral("statusstrip"));
            // Two separate bands of text, the lower one clear of the strip's bottom edge.
            const int ground = SkLook::commonGrey(picture, picture.rect());
            // Scans the picture row by row and counts each change from a blank row to one with
            // text. Text in rows 5 to 14 and 22 to 31 would give 2 bands; touching lines would
            // give 1.
            int bands = 0;
            bool inText = false;
            for (int y = 0; y < picture.height(); ++y) {
                const bool ink = SkLook::contrastingPixels(picture,
                                                           QRect(0, y, picture.width(), 1),
                                                           ground,
                                                           60)
                                 > 0;
                bands += ink && !inText;
                inText = ink;
            }
            QCOMPARE(bands, 2);
            // After the loop this still describes the last row. Text there means the letters run
            // into the strip's lower edge.
            QVERIFY2(!inText, "the lower status line is cut off at the bottom");
        }
        for (bool colourOnly : {true, false}) {
            CColorDialog dialog(s, colourOnly, nullptr);
            dialog.slotSetColor(QColor(40, 120, 200));
            dialog.slotUpdate();
            dialog.show();
            // The text area is a fixed rectangle, 220 by 90 from (240, 200), and not read from a
            // widget. If the dialog's layout moves, it has to be moved too.
            store(dialog.grab().toImage(),
                  QRect(240, 200, 220, 90),
                  colourOnly ? QStringLiteral("colorchooser") : QStringLiteral("backgroundchooser"));
            expectLooksRight(&dialog,
                             colourOnly ? QStringLiteral("colour chooser")
                                        : QStringLiteral("background chooser"));
        }
        {
            CTextDlgWin window(s, nullptr);
            // Font and sample text are set before the window is shown, so the picture holds known
            // text in the sample field that is measured below.
            window.content->setFont(QFont(QStringLiteral("DejaVu Serif"), 12));
            window.content->setText(QStringLiteral("Example Text"));
            window.show();
            store(window.grab().toImage(),
                  window.content->sample->geometry(),
                  QStringLiteral("fontchooser"));
            expectLooksRight(&window, QStringLiteral("font chooser"));
        }
        // The settings outlive the row, so the theme goes back to the first one.
        settings->theme->setTheme(0);
    }

    void cleanupTestCase()
    {
        // The cast makes the argument fit %d whatever integer type size() returns.
        qInfo("%d pictures in %s",
              int(written.size()),
              qPrintable(SkTest::outputPath(QStringLiteral("windows"))));
    }
};

SK_TEST_MAIN(TestWindowPictures)
#include "tst_windowpictures.moc"
