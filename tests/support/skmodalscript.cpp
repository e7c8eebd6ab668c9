#include "skmodalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest/QtTest>

namespace SkTest {

ModalScript::ModalScript(QObject *parent)
    : QObject(parent)
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &ModalScript::poll);
}

ModalScript::~ModalScript()
{
    if (!warnsOnWindowsLeftOpen || problems.size() <= reported)
        return;
    qWarning("modal windows left unanswered: %s",
             qPrintable(problems.mid(reported).join(QStringLiteral("; "))));
}

ModalScript &ModalScript::then(Step step)
{
    steps.append(std::move(step));
    return *this;
}

void ModalScript::start()
{
    idleMs = 0;
    timer.start();
}

void ModalScript::poll()
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog) {
        // The timer goes on after the last step: a window that the code under test opens
        // later must still be closed, or the test would wait for ever.
        idleMs = 0;
        return;
    }
    // A progress window closes by itself when its work is done: the steps are for the windows
    // that come after it.
    if (dialog->inherits("CProgressDialog")) {
        idleMs = 0;
        return;
    }
    if (steps.isEmpty()) {
        idleMs += timer.interval();
        if (idleMs >= graceMs) {
            problems << QStringLiteral("window left open: ") + dialog->windowTitle();
            dialog->close();
            idleMs = 0;
        }
        return;
    }
    if (pending)
        return;
    if (earlierTargets.contains(dialog)) {
        settledMs += timer.interval();
        if (settledMs < settleMs)
            return;
    }
    settledMs = 0;
    earlierTargets.append(dialog);
    seen << dialog->windowTitle();
    // The step runs after this tick returns: a step that opens another modal window waits in
    // that window's event loop, and this timer must keep answering meanwhile.
    pending = true;
    const Step step = steps.takeFirst();
    QPointer<QWidget> target(dialog);
    QTimer::singleShot(0, this, [this, step, target] {
        pending = false;
        if (target)
            step(target);
        else
            problems << QStringLiteral("window closed before its step ran");
    });
}

namespace {
template<typename T>
QList<T *> visibleChildren(QWidget *dialog)
{
    QList<T *> found;
    for (T *w : dialog->findChildren<T *>()) {
        if (w->isVisibleTo(dialog))
            found << w;
    }
    return found;
}
} // namespace

ModalScript::Step ModalScript::click(const QString &text)
{
    return [text](QWidget *dialog) {
        for (QAbstractButton *button : visibleChildren<QAbstractButton>(dialog)) {
            if (button->text() == text) {
                // Check boxes and radio buttons react on their mark and text, not their centre.
                const bool marked = qobject_cast<QCheckBox *>(button)
                                    || qobject_cast<QRadioButton *>(button);
                QTest::mouseClick(button,
                                  Qt::LeftButton,
                                  Qt::NoModifier,
                                  marked ? QPoint(6, button->height() / 2) : QPoint());
                return;
            }
        }
        QWARN(qPrintable(QStringLiteral("no button ") + text));
    };
}

ModalScript::Step ModalScript::press(QMessageBox::StandardButton button)
{
    return [button](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (QAbstractButton *shown = box ? box->button(button) : nullptr) {
            shown->click();
            return;
        }
        QWARN(qPrintable(QStringLiteral("no standard button %1 in ").arg(int(button))
                         + QString::fromLatin1(dialog->metaObject()->className())));
    };
}

ModalScript::Step ModalScript::key(int key)
{
    return [key](QWidget *dialog) {
        QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, Qt::Key(key));
    };
}

ModalScript::Step ModalScript::type(int index, const QString &text)
{
    return [index, text](QWidget *dialog) {
        const QList<QLineEdit *> edits = visibleChildren<QLineEdit>(dialog);
        if (index < edits.size()) {
            edits.at(index)->setFocus();
            edits.at(index)->setText(text);
        }
    };
}

ModalScript::Step ModalScript::tick(int index, bool on)
{
    return [index, on](QWidget *dialog) {
        const QList<QCheckBox *> boxes = visibleChildren<QCheckBox>(dialog);
        if (index < boxes.size() && boxes.at(index)->isChecked() != on)
            QTest::mouseClick(boxes.at(index),
                              Qt::LeftButton,
                              Qt::NoModifier,
                              QPoint(6, boxes.at(index)->height() / 2));
    };
}

ModalScript::Step ModalScript::closeWindow()
{
    return [](QWidget *dialog) { dialog->close(); };
}

ModalScript::Step ModalScript::choosePath(const QString &path)
{
    return [path](QWidget *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        if (!chooser) {
            QWARN("the modal window is no file chooser");
            return;
        }
        if (path.isEmpty()) {
            chooser->reject();
            return;
        }
        if (QFileInfo(path).isDir()) {
            // A folder chooser answers with the folder it shows.
            chooser->setDirectory(path);
            chooser->selectFile(QString());
        } else if (auto *edit = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            // selectFile leaves the name field alone while it has the focus.
            edit->setText(path);
        } else {
            chooser->selectFile(path);
        }
        QMetaObject::invokeMethod(chooser, "accept");
    };
}

ModalScript::Step ModalScript::expectMessage(const QString &title,
                                             const QString &text,
                                             const QString &button)
{
    return [title, text, button](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), title);
        bool found = false;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            found = found || label->text().contains(text);
        QVERIFY2(found, qPrintable(QStringLiteral("no text ") + text));
        click(button)(dialog);
    };
}

void verifyFinished(ModalScript &script, int timeoutMs)
{
    QTRY_VERIFY_WITH_TIMEOUT(script.finished(), timeoutMs);
    script.reported = script.problems.size();
    QVERIFY2(script.problems.isEmpty(),
             qPrintable(script.problems.join(QStringLiteral("; ")) + QStringLiteral(" / seen: ")
                        + script.seen.join(QStringLiteral(", "))));
}

} // namespace SkTest
