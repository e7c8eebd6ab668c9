#pragma once

#include "cdatafile.h"

#include <QStringList>
#include <QWebView>

class CPreviewNetwork;

// The web view of the item preview. Its page runs no JavaScript and no plugins, loads only
// the files the preview itself names (pictures of the collection, a template's own files)
// and hands every link to the pane. A double click on a picture opens the full picture.
class CPreviewView : public QWebView
{
    Q_OBJECT
public:
    CPreviewView(CDataFile *dataFile, QWidget *parent);

    CDataFile *dataFile;
    CPreviewNetwork *network;

signals:
    // A double click hit a picture of the page: the full picture file behind it.
    void pictureOpened(const QString &path);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
