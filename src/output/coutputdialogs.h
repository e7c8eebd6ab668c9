#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The dialogs every output asks before it writes: the file to write, the page set-up and the
// printer. Tests answer the file chooser like any modal window and replace the page set-up
// and printer dialogs (which need a print server) by their own answers.
class COutputDialogs
{
public:
    // Asks for a file to write. A name typed without a suffix gets defaultSuffix (without
    // the dot) before the chooser checks it, so the overwrite question names the file that
    // will really be written. Empty when cancelled.
    static QString saveFile(QWidget *parent,
                            const QString &caption,
                            const QString &startFolder,
                            const QString &filter,
                            const QString &defaultSuffix);
    // Asks for a folder to write into. An existing folder (empty or not) is chosen as it is
    // and new ones are made with the chooser's own button; a typed name that is no folder is
    // refused by the chooser, so a file name never turns into a folder. Empty when cancelled.
    static QString chooseFolder(QWidget *parent, const QString &caption, const QString &startFolder);
    // The page set-up dialog on the printer; true when accepted.
    static bool pageSetup(QPrinter *printer, QWidget *parent);
    // The print dialog on the printer with the given title; true when accepted.
    static bool printSetup(QPrinter *printer, QWidget *parent, const QString &title);

    // Test answers: when set, they run in place of the page set-up and print dialogs.
    static std::function<bool(QPrinter *)> pageSetupHook;
    static std::function<bool(QPrinter *)> printHook;
};
