#pragma once

#include <QPlainTextEdit>

class CDataFile;

// Text fields. Files dropped onto it are copied into the collection's "custom-files" folder
// (a "custom-files:///" link is inserted) or linked by their address, as the settings or the
// user decide; web links are inserted as they are.
class CTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    CTextEdit(bool *resetFlag, QWidget *parent, CDataFile *dataFile);

    // The collection's folder for dropped files: <folder>/<file name without ".zfk">/
    // custom-files/ (empty when no collection file is known).
    QString customFilesFolder() const;
    // Whether a local file is copied (true) or linked (false), from the settings' copy mode;
    // in mode 0 the user is asked. *cancelled is set when the question was closed.
    bool askCopy(bool *cancelled);

    bool *resetFlag;
    CDataFile *dataFile;

public slots:
    void slotEditText();
    // Puts a marked editor back to untouched (after the loader filled it).
    void ready();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
