#pragma once

#include <QWidget>

class CDataFile;
class QLineEdit;
class QPushButton;

// The quick-search box of the ribbon: a line edit with a clear button that shows while there
// is text. Clearing the box runs the search with the empty text.
class CFastSearch : public QWidget
{
    Q_OBJECT
public:
    CFastSearch(CDataFile *dataFile, QWidget *parent = nullptr);

    QLineEdit *lineEdit;
    QPushButton *clearButton;

signals:
    void update(QString text);

public slots:
    void OnClear();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CDataFile *dataFile;
};
