#pragma once

#include <QList>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CPWItem;
class QTableWidget;
class QTableWidgetItem;

// The designer's two-column table of properties. It shows each row by its kind (an editable
// text, a "..." button that opens the colour or font chooser, or a choice), copies every
// change back into the rows and then emits dataChanged().
class CPropertiesWidget : public QWidget
{
    Q_OBJECT
public:
    CPropertiesWidget(CDataFile *collection, CAppSettings *settings, QWidget *parent);
    ~CPropertiesWidget() override;

    // Empties the table and deletes the rows.
    void rebuildTable();
    // Takes over the rows (deleting the previous ones) and shows them.
    void setItems(const QList<CPWItem *> &items);

    CDataFile *collection;
    CAppSettings *settings;
    QList<CPWItem *> items;
    QTableWidget *table;

signals:
    void dataChanged();

public slots:
    void OnItemsActions(CPWItem *item);
    void OnItemsChanged(QTableWidgetItem *item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString caption(const char *text) const;
    void fitColumns();
};
