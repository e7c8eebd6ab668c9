#pragma once

#include "ctranslate.h"
#include "templateimagefile.h"

#include <QByteArray>
#include <QWidget>

class CAppSettings;
class CDataFile;
class QToolButton;

// The "Create New" chooser: a collection from the online gallery, from the standard book
// template, or from an existing collection used as template. It creates nothing itself: each
// button closes the window and asks the program, through a signal, for the command that does
// the work; the third one first reads the chosen collection file and its pictures into
// `templateData` and `templateImages`.
class CDBCreatorManager : public QWidget
{
    Q_OBJECT
public:
    CDBCreatorManager(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    // Reads a collection file and the ".jpg" files at the top of its image folder. False, with
    // both emptied, when the file cannot be read or is no collection the program can load.
    static bool readTemplate(const QString &path, QByteArray *data, TemplateImageFiles *images);
    // Whether the bytes of a collection file load completely.
    static bool loadsAsCollection(const QByteArray &bytes);

    QToolButton *onlineButton = nullptr;
    QToolButton *standardButton = nullptr;
    QToolButton *existingButton = nullptr;

    // Where the third button puts the chosen collection; not owned, may be null.
    QByteArray *templateData = nullptr;
    TemplateImageFiles *templateImages = nullptr;

signals:
    void loadTemplateRequested();
    void newDocRequested(bool fromTemplate);

public slots:
    void OnLoadTemplate();
    void OnNewDoc();
    void slotOpenTemplate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupWindow();
    void closeWindow();
    QString tr2(const char *text) const;
    QToolButton *makeButton(int position, const char *text, const QString &icon);

    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
};
