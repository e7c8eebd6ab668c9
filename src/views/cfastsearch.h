#pragma once

#include <QWidget>

class CAppSettings;
class CDataFile;
class QLineEdit;
class QPushButton;

// The quick-search box of the ribbon: a line edit with a clear button that shows while there
// is text. Clearing the box behaves exactly like the user deleting the text.
class CFastSearch : public QWidget
{
    Q_OBJECT
public:
    CFastSearch(CDataFile *dataFile, QWidget *parent = nullptr);

    CDataFile *dataFile;
    CAppSettings *settings;
    QLineEdit *lineEdit;
    QPushButton *clearButton;

signals:
    void update(QString text);

public slots:
    void OnClear();
    void OnTextEdited(QString text);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
