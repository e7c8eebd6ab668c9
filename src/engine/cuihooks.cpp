#include "cuihooks.h"

#include <QDebug>

namespace {
CUiHooks::MessageHandler &messageHandler()
{
    static CUiHooks::MessageHandler handler;
    return handler;
}

CUiHooks::FolderChooser &folderChooser()
{
    static CUiHooks::FolderChooser chooser;
    return chooser;
}
} // namespace

void CUiHooks::setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void CUiHooks::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

void CUiHooks::message(const QString &caption, const QString &text)
{
    if (messageHandler())
        messageHandler()(caption, text);
    else
        qWarning().noquote() << caption << ':' << text;
}

QString CUiHooks::chooseFolder(const QString &caption)
{
    return folderChooser() ? folderChooser()(caption) : QString();
}
