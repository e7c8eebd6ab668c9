#pragma once

#include <QString>

#include <functional>

class QObject;

// The few questions and messages that engine operations put to the user (a backup that
// failed, the folder to restore into). The widget layer registers the real dialogs at
// start-up; without them (tests, tools) messages go to the log and choices are cancelled.
class CUiHooks
{
public:
    using MessageHandler = std::function<void(const QString &caption, const QString &text)>;
    using FolderChooser = std::function<QString(const QString &caption)>;

    static void setMessageHandler(MessageHandler handler);
    static void setFolderChooser(FolderChooser chooser);

    // Shows a message; the caption is one of "Error", "Warning", "Message", "Information".
    static void message(const QString &caption, const QString &text);
    // Asks for a folder; an empty text when cancelled.
    static QString chooseFolder(const QString &caption);
};
