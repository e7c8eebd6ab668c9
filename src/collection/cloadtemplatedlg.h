#pragma once

#include "ctranslate.h"
#include "templateimagefile.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CProgressDialog;
class QNetworkAccessManager;
class QNetworkReply;
class QWebView;

// The "Load Template" window's content: the maker's template gallery in a web view. A link to
// a template ("…/name.zfk?images/img0000001a.jpg,…") downloads the template's pictures, then
// the template collection itself, and asks the program for a new collection made from it.
//
// Only the gallery's own host is reached, over https (or on this machine): links elsewhere are
// not followed. A template is taken only when the answer is 200 and its bytes start as a
// collection file this program reads; picture names must be "img", eight hexadecimal digits
// and ".jpg", so that nothing lands outside the new collection's image folder.
class CLoadTemplateDlg : public QWidget
{
    Q_OBJECT
public:
    CLoadTemplateDlg(CDataFile *dataFile, QWidget *window);
    ~CLoadTemplateDlg() override;

    // Where the downloaded template goes; not owned.
    QByteArray *templateData = nullptr;
    TemplateImageFiles *templateImages = nullptr;

    // Whether a link names a template (".zfk?" in it, letter case ignored).
    static bool isTemplateLink(const QUrl &link);
    // The picture's file name of an image entry, or empty when the entry names no plain
    // picture of the gallery.
    static QString imageFileName(const QString &entry);
    // Whether the address lies on the gallery's host and may be fetched.
    static bool isGalleryAddress(const QUrl &url);

    QWebView *view = nullptr;
    CProgressDialog *progress = nullptr;
    // Limits of one picture (ms) and of the template file.
    int imageWaitMs = 10000;
    int templateWaitMs = 20000;

signals:
    void newDocRequested();

public slots:
    void loadPage(const QUrl &link);
    void downloadTeplate(const QUrl &link);
    void slotLoadFinished(QNetworkReply *reply);
    void slotExit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void templateError();

    CDataFile *dataFile;
    CAppSettings *settings;
    CTranslationTable *translations = nullptr;
    QWidget *window;
    QNetworkAccessManager *manager;
    QPointer<QNetworkReply> pendingTemplate;
    bool cancelled = false;
};
