#include "coutputdialogs.h"

#include "uihelpers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

std::function<bool(QPrinter *)> COutputDialogs::pageSetupHook;
std::function<bool(QPrinter *)> COutputDialogs::printHook;

QString COutputDialogs::saveFile(QWidget *parent,
                                 const QString &caption,
                                 const QString &startFolder,
                                 const QString &filter,
                                 const QString &defaultSuffix)
{
    QFileDialog chooser(parent, caption, startFolder, filter);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    // The chooser adds the suffix before its own overwrite question. A desktop's own chooser
    // would ask about the name as typed, so Qt's chooser is used.
    if (!defaultSuffix.isEmpty()) {
        chooser.setOption(QFileDialog::DontUseNativeDialog, true);
        chooser.setDefaultSuffix(defaultSuffix);
    }
    if (chooser.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = chooser.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString COutputDialogs::chooseFolder(QWidget *parent,
                                     const QString &caption,
                                     const QString &startFolder)
{
    QFileDialog chooser(parent, caption, startFolder);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's chooser checks a typed name against the disk before it accepts it.
    chooser.setOption(QFileDialog::DontUseNativeDialog, true);
    // Placed by the program, so it stands centred over the window even without a window
    // manager to place it.
    chooser.resize(chooser.sizeHint());
    fitFileChooser(&chooser);
    centreWindowOver(&chooser, parent ? parent->window() : nullptr, chooser.size());
    fitWindowToScreen(&chooser);
    if (chooser.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = chooser.selectedFiles();
    return chosen.isEmpty() || !QFileInfo(chosen.first()).isDir() ? QString() : chosen.first();
}

bool COutputDialogs::pageSetup(QPrinter *printer, QWidget *parent)
{
    if (pageSetupHook)
        return pageSetupHook(printer);
    QPageSetupDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool COutputDialogs::printSetup(QPrinter *printer, QWidget *parent, const QString &title)
{
    if (printHook)
        return printHook(printer);
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}
