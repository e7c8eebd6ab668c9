#pragma once

#include <QWidget>

class CAppSettings;

// The webcam panel of the add window: a live picture with a viewfinder, and barcodes read from
// the centre of the frame.
class CCamScanWidget : public QWidget
{
    Q_OBJECT
public:
    CCamScanWidget(CAppSettings *settings, QWidget *parent);
    ~CCamScanWidget() override;

signals:
    void codeReady(const QString &code);
};
