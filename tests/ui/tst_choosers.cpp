/*
 * Drives the colour and picture chooser and the font chooser with synthetic input and checks the
 * state they leave behind. A test builds a dialog on the stack, fills it through its slots or
 * setters, and either reads its members directly or runs it modally. In a modal run the steps are
 * queued on a ModalScript and started before exec(), because exec() returns only when the dialog
 * has closed. Results are read afterwards from the dialog object, which is still alive. The
 * dialogs share one settings object, created before the first test.
 */
#include "ccolordialog.h"
#include "cmodlabel.h"
#include "ctextdlg.h"
#include "ctextdlgwin.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

using SkTest::ModalScript;

class TestChoosers : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

    // Gives a test a record whose mode it picks itself, so a dialog can start from a state other
    // than the cancelled -1. The 40 by 30 image is non-null, which lets groundWithHiddenPicture
    // tell a kept picture from a missing one.
    static background pictureRecord(qint8 mode)
    {
        background record;
        record.color = QColor(10, 20, 30);
        record.image = QImage(40, 30, QImage::Format_RGB32);
        record.image.fill(Qt::red);
        record.mode = mode;
        return record;
    }

private slots:
    // Qt Test runs this once, before the first test function. The dialogs receive a plain pointer,
    // so ownership stays here and the settings outlive them.
    void initTestCase() { settings = makeUiSettings(); }

    // A record that was accepted before must not come back as accepted when the user leaves
    // the chooser without OK.
    void leavingWithoutOkCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("title bar") << "close";
        QTest::newRow("escape") << "escape";
        QTest::newRow("cancel") << "cancel";
    }
    void leavingWithoutOkCancels()
    {
        QFETCH(QString, how);
        CColorDialog dialog(settings.get(), false, nullptr);
        // Mode 1 matters: a new dialog already holds -1, so without an accepted record the check
        // below would pass even if leaving the dialog reset nothing.
        dialog.slotSetGround(pictureRecord(1));
        ModalScript script;
        script.then(how == QLatin1String("close") ? ModalScript::closeWindow()
                    : how == QLatin1String("escape")
                            ? ModalScript::key(Qt::Key_Escape)
                            : ModalScript::click(QStringLiteral("Cancel")));
        script.start();
        dialog.exec();
        QVERIFY(script.finished());
        // Cancelling is told by the mode alone; the colour passed in survives. The cast gives both
        // sides of QCOMPARE the type int.
        QCOMPARE(int(dialog.ground.mode), -1);
        QCOMPARE(dialog.ground.color, QColor(10, 20, 30));
    }

    void freshDialogStartsCancelled()
    {
        CColorDialog dialog(settings.get(), true, nullptr);
        QCOMPARE(int(dialog.ground.mode), -1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Color"));
        QCOMPARE(dialog.size(), QSize(465, 325));
        QCOMPARE(dialog.swatches.size(), 48);
        // isHidden() reports an explicit hide. isVisible() would prove nothing here, as it is
        // false for the children of any dialog that has not been shown.
        QVERIFY(dialog.addImageCheck->isHidden());
    }

    void okInColourOnlyModeGivesFit()
    {
        CColorDialog dialog(settings.get(), true, nullptr);
        dialog.slotSetColor(QColor(0, 128, 255));
        dialog.slotUpdate();
        ModalScript script;
        script.then(ModalScript::click(QStringLiteral("OK")));
        script.start();
        dialog.exec();
        QCOMPARE(int(dialog.ground.mode), 4);
        // QColor equality also compares the colour model, so an RGB colour would not match one
        // stored as HSV. The expected value is therefore built from the hue with full saturation
        // and value.
        QCOMPARE(dialog.ground.color, QColor::fromHsv(QColor(0, 128, 255).hsvHue(), 255, 255));
    }

    // OK with "Add Image" ticked and no picture warns and keeps the chooser open.
    void okWithoutPictureWarns()
    {
        CColorDialog dialog(settings.get(), false, nullptr);
        ModalScript script;
        // The button texts differ in case: "OK" belongs to the chooser and "Ok" to the warning it
        // raises. The last step needs a chooser that is still open, so finishing the script shows
        // that the refused OK did not close it.
        script.then([](QWidget *d) { qobject_cast<CColorDialog *>(d)->addImageCheck->click(); })
                .then(ModalScript::click(QStringLiteral("OK")))
                .then(ModalScript::click(QStringLiteral("Ok")))
                .then(ModalScript::closeWindow());
        script.start();
        dialog.exec();
        QVERIFY(script.finished());
        QVERIFY(script.seen.contains(QStringLiteral("Warning")));
        QCOMPARE(int(dialog.ground.mode), -1);
    }

    void groundWithHiddenPicture()
    {
        CColorDialog dialog(settings.get(), false, nullptr);
        // With mode 3 the picture is loaded but not in use: the box is unticked and the label
        // disabled, yet the pixmap and the 1:1 placement are kept.
        dialog.slotSetGround(pictureRecord(3));
        QVERIFY(!dialog.addImageCheck->isChecked());
        QVERIFY(!dialog.imageLabel->isEnabled());
        QVERIFY(dialog.oneToOneRadio->isChecked());
        QVERIFY(!dialog.imageLabel->pixmap(Qt::ReturnByValue).isNull());
    }

    void picking_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("sat");
        QTest::addColumn<int>("val");
        // In the spectrum x sets the hue and y the saturation, which falls from 255 in the top row
        // to 0 at y 186. The strip sets the value only. What a pick does not touch keeps its
        // starting number: hue 179, saturation 127 or value 127.
        QTest::newRow("spectrum top left") << "spectrum" << QPoint(0, 0) << 0 << 255 << 127;
        QTest::newRow("spectrum bottom row") << "spectrum" << QPoint(10, 186) << 18 << 0 << 127;
        QTest::newRow("spectrum one row up") << "spectrum" << QPoint(189, 185) << 358 << 1 << 127;
        // Coordinates outside the picture are clamped: x 400 gives the highest hue, 359, and y -30
        // counts as the top row, saturation 255.
        QTest::newRow("spectrum dragged out")
                << "spectrum" << QPoint(400, -30) << 359 << 255 << 127;
        QTest::newRow("strip top") << "strip" << QPoint(3, 0) << 179 << 127 << 255;
        QTest::newRow("strip below") << "strip" << QPoint(3, 300) << 179 << 127 << 0;
    }
    void picking()
    {
        QFETCH(QString, where);
        QFETCH(QPoint, point);
        CColorDialog dialog(settings.get(), true, nullptr);
        CModLabel *label = where == QLatin1String("spectrum") ? dialog.spectrumLabel
                                                              : dialog.valueStrip;
        // Events are sent by hand: QTest reads a press at (0, 0) as one at the centre.
        const bool inside = label->rect().contains(point);
        QMouseEvent press(QEvent::MouseButtonPress,
                          inside ? point : QPoint(1, 1),
                          Qt::LeftButton,
                          Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent() delivers synchronously, so the dialog's fields can be read straight
        // afterwards without running an event loop.
        QCoreApplication::sendEvent(label, &press);
        // A point outside the label is reached as a user would reach it: press at (1, 1), then
        // move with the left button still held. The expected numbers belong to the end of the
        // drag, not to the press.
        if (!inside) {
            // A drag that leaves the picture.
            QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(label, &move);
        }
        QFETCH(int, hue);
        QCOMPARE(dialog.hue, hue);
        QFETCH(int, sat);
        QCOMPARE(dialog.sat, sat);
        QFETCH(int, val);
        QCOMPARE(dialog.val, val);
        QCOMPARE(dialog.hueSpin->value(), dialog.hue);
    }

    void greySwatch()
    {
        CColorDialog dialog(settings.get(), true, nullptr);
        // Index 6 * 3 + 5 is 23, the swatch that holds the middle grey.
        CModLabel *grey = dialog.swatches.at(6 * 3 + 5);
        QCOMPARE(QColor(grey->color), QColor(128, 128, 128));
        QTest::mousePress(grey, Qt::LeftButton);
        // Qt reports hue -1 for a colour without hue. The dialog keeps that -1, while the spin box
        // shows 0.
        QCOMPARE(dialog.hue, -1);
        QCOMPARE(dialog.sat, 0);
        QCOMPARE(dialog.val, 128);
        QCOMPARE(dialog.hueSpin->value(), 0);
        QCOMPARE(dialog.redSpin->value(), 128);
    }

    void typedRgbUpdatesHsv()
    {
        CColorDialog dialog(settings.get(), true, nullptr);
        dialog.greenSpin->setValue(0);
        dialog.blueSpin->setValue(0);
        // Red comes last, so the three edits end at pure red (255, 0, 0), which is hue 0 with full
        // saturation and value.
        dialog.redSpin->setValue(255);
        QCOMPARE(dialog.hue, 0);
        QCOMPARE(dialog.sat, 255);
        QCOMPARE(dialog.val, 255);
        QCOMPARE(dialog.satSpin->value(), 255);
        QCOMPARE(dialog.valSpin->value(), 255);
        // Updating the HSV boxes must not feed back and alter the number just typed.
        QCOMPARE(dialog.redSpin->value(), 255);
    }

    void loadedPictureBounds_data()
    {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        // The longer side is limited to 1024 and the shape kept: 2000 by 500 is scaled by 0.512,
        // which gives 1024 by 256.
        QTest::newRow("wide") << QSize(2000, 500) << QSize(1024, 256);
        QTest::newRow("tiny") << QSize(4, 2) << QSize(8, 4);
        // The long side decides. 4 * 0.512 is about 2, and that short side is not raised again
        // although the tiny picture above is enlarged.
        QTest::newRow("long and thin") << QSize(2000, 4) << QSize(1024, 2);
        QTest::newRow("normal") << QSize(300, 200) << QSize(300, 200);
    }
    void loadedPictureBounds()
    {
        QFETCH(QSize, in);
        QImage image(in, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QFETCH(QSize, out);
        QCOMPARE(CColorDialog::fitLoadedImage(image).size(), out);
    }

    // A picture chosen in the file chooser is bounded and shown; OK keeps it with its placement.
    void pictureFromChooser()
    {
        const QString file = SkTest::homePath() + QStringLiteral("/wide.png");
        QImage wide(2000, 500, QImage::Format_RGB32);
        wide.fill(Qt::darkGreen);
        QVERIFY(wide.save(file));
        CColorDialog dialog(settings.get(), false, nullptr);
        // Points the chooser at the test's own home folder, where the picture was just saved.
        dialog.imageFolder = SkTest::homePath();
        ModalScript script;
        // "Add Image" is ticked before "Open Image" is clicked, and the placement is chosen once a
        // picture has been loaded.
        script.then([](QWidget *d) { qobject_cast<CColorDialog *>(d)->addImageCheck->click(); })
                .then(ModalScript::click(QStringLiteral("Open Image")))
                .then(ModalScript::choosePath(file))
                .then(ModalScript::click(QStringLiteral("1:1")))
                .then(ModalScript::click(QStringLiteral("OK")));
        script.start();
        dialog.exec();
        QVERIFY(script.finished());
        QCOMPARE(dialog.ground.image.size(), QSize(1024, 256));
        // Mode 1 stands for the 1:1 placement, so the label's pixmap has the same size as the
        // bounded image.
        QCOMPARE(int(dialog.ground.mode), 1);
        QCOMPARE(dialog.imageLabel->pixmap(Qt::ReturnByValue).size(), QSize(1024, 256));
    }

    void fontChooserSize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("points");
        // Text that is not a positive number falls back to 16 points, not to the size the font had
        // before.
        QTest::newRow("zero") << "0" << 16;
        QTest::newRow("negative") << "-4" << 16;
        QTest::newRow("letters") << "big" << 16;
        QTest::newRow("empty") << "" << 16;
        QTest::newRow("large") << "200" << 200;
        QTest::newRow("listed") << "11" << 11;
    }
    void fontChooserSize()
    {
        QFETCH(QString, typed);
        CTextDlgWin window(settings.get(), nullptr);
        CTextDlg *content = window.content;
        // 10 points equals none of the expected sizes, so an ignored entry cannot pass as a right
        // one.
        content->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        content->setText(QStringLiteral("Example Text"));
        ModalScript script;
        script.then([typed](QWidget *d) {
                  qobject_cast<CTextDlgWin *>(d)->content->sizeBox->setEditText(typed);
              }).then(ModalScript::click(QStringLiteral("Ok")));
        script.start();
        window.exec();
        QCOMPARE(content->result, 0);
        QFETCH(int, points);
        QCOMPARE(content->font().pointSize(), points);
        QCOMPARE(content->font().family(), QStringLiteral("DejaVu Sans"));
    }

    void fontChooserClosedOrEscaped()
    {
        CTextDlgWin window(settings.get(), nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Style"));
        QCOMPARE(window.size(), QSize(350, 300));
        ModalScript script;
        script.then(ModalScript::key(Qt::Key_Escape));
        script.start();
        window.exec();
        QVERIFY(script.finished());
        QCOMPARE(window.content->result, -1);
    }

    void fontChooserShowsFont()
    {
        CTextDlgWin window(settings.get(), nullptr);
        CTextDlg *content = window.content;
        content->setFont(QFont());
        QFont empty;
        // A font without a family name is shown as Arial at 9 points, in the font itself as well
        // as in the size box.
        empty.setFamily(QString());
        content->setFont(empty);
        QCOMPARE(content->font().family(), QStringLiteral("Arial"));
        QCOMPARE(content->font().pointSize(), 9);
        QCOMPARE(content->sizeBox->currentText(), QStringLiteral("9"));

        // A family that is not installed keeps its name, so a stored style is not rewritten merely
        // by being shown.
        content->setFont(QFont(QStringLiteral("No Such Family Here"), 12));
        QCOMPARE(content->font().family(), QStringLiteral("No Such Family Here"));

        QFont bold(QStringLiteral("DejaVu Serif"), 12, QFont::Bold);
        bold.setItalic(true);
        content->setFont(bold);
        QVERIFY(content->boldButton->isChecked());
        QVERIFY(content->italicButton->isChecked());
        QVERIFY(!content->underlineButton->isChecked());
        QCOMPARE(content->familyBox->currentText(), QStringLiteral("DejaVu Serif"));
    }

    void boldToggledTwice()
    {
        CTextDlgWin window(settings.get(), nullptr);
        CTextDlg *content = window.content;
        content->setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        content->setText(QStringLiteral("Example Text"));
        content->boldButton->click();
        QVERIFY(content->font().bold());
        QCOMPARE(content->sample->fontWeight(), int(QFont::Bold));
        content->boldButton->click();
        QVERIFY(!content->font().bold());
        // With the text selected, fontWeight() reports the weight of the sample's own characters,
        // so the check covers text already there. 50 is the normal weight on the scale from 0 to
        // 99.
        content->sample->selectAll();
        QCOMPARE(content->sample->fontWeight(), 50);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a source file, not in
// a header.
SK_TEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
