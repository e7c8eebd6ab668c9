#pragma once

#include "sdbfile.h"
#include "ctranslate.h"

#include <QImage>
#include <QList>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CReportCreatorWin;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

// The Cards Manager: lists the card templates kept in the collection with a preview of the
// selected one, and creates (quick cards creator), edits (card designer) and deletes them.
// Its static functions read template headers and render a card without any window.
class CManagerThumbnailDlg : public QWidget
{
    Q_OBJECT
public:
    CManagerThumbnailDlg(CDataFile *collection, CAppSettings *settings, QWidget *parent);

    // Reads the header of a card template (magic, version, name, preview) into entry; false
    // for a wrong magic, a newer version or a cut header. A missing preview is replaced by
    // the "noimage.png" picture in the entry only.
    static bool readHeader(const QByteArray &bytes, sDBFile *entry, CAppSettings *settings);
    // Removes card template `position` with its zoom and keeps the chosen card on the same
    // template (the built-in one when the chosen template itself goes); false, with nothing
    // changed, when there is no such template.
    static bool deleteTemplate(CDataFile *collection, int position);

    int result = 0;
    QPushButton *doneButton;
    CDataFile *collection;
    CAppSettings *settings;
    const CTranslationTable *translations;
    QListWidget *templateList;
    QLabel *preview;
    QToolButton *editButton;
    QToolButton *newButton;
    QToolButton *deleteButton;
    bool changed = false;
    QList<sDBFile> templates;
    // The position in the collection's card templates of each listed row (unreadable
    // templates are not listed, so rows and positions may differ).
    QList<int> positions;

public slots:
    // The card templates of a collection whose header reads, in template order; with
    // `where`, the position of each in the collection's template list.
    static QList<sDBFile> getThimbSet(CDataFile *collection, QList<int> *where = nullptr);
    // The card of item `record` rendered through the document the designer holds, at page
    // size / 1.334 × zoom; a 10 × 10 white picture when there is no such item or page.
    static QImage slotPrintReport(int record,
                                  CDataFile *collection,
                                  CReportCreatorWin *designer,
                                  double zoom = 1.0,
                                  bool highlight = false);

    void OnOk();
    void OnCancel();
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnItemChanged();
    void OnUpdateSettingList();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString caption(const char *text) const;
    // The template position of the current row, or -1.
    int currentPosition() const;
    void closeWindow();
};
