#pragma once

#include "ctranslate.h"

#include <QWidget>

class CAppSettings;
class CLineEdit;
class QPushButton;

// Location fields: two numbers (latitude, longitude) and a button that opens a map search for
// them in the browser.
class CLocationWidget : public QWidget
{
    Q_OBJECT
public:
    CLocationWidget(bool *resetFlag, CAppSettings *settings, QWidget *parent);

    // The map link for two stored numbers (each 'g' with 6 significant digits).
    static QString mapUrl(double first, double second);
    // The map link for two texts as they stand; both are percent-encoded into the query.
    static QString mapUrlText(const QString &first, const QString &second);
    // The map-search service's address (scheme and host, no trailing "/"); a setting so that
    // tests and other installations can point it elsewhere.
    static QString mapHost();
    static void setMapHost(const QString &host);

    CAppSettings *settings;
    const CTranslationTable *translations;
    QPushButton *mapButton;
    CLineEdit *firstEdit;
    CLineEdit *secondEdit;
    bool *resetFlag;
    bool ownFlag = false;

public slots:
    void OnViewLocation();
    void slotEditedEvent();
    void ready();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
