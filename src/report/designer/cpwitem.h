#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;

// One row of the property grid: a caption and a value of one kind. The grid writes the
// user's changes back into the row; the designer reads them from there.
class CPWItem : public QObject
{
    Q_OBJECT
public:
    enum ROW_KIND { ROW_TEXT = 0, ROW_COLOR = 1, ROW_FONT = 2, ROW_ALIGNMENT = 3, ROW_LIST = 5 };

    CPWItem(const QString &caption, int kind);
    CPWItem(const QString &caption, const QString &valueText);
    CPWItem(const QString &caption, const QColor &colour);
    CPWItem(const QString &caption, const QFont &font);

    QString caption;
    int kind;
    QString valueText;
    QColor color;
    QFont font;
    // Qt horizontal alignment flag: 1 left, 4 centred, 2 right.
    int alignment = 1;
    QStringList entries;
    int currentIndex = 0;
    // Cell widgets of the table the row was last shown in; the table owns them.
    QPushButton *button = nullptr;
    QComboBox *combo = nullptr;

signals:
    void itemButtonClicked(CPWItem *item);

public slots:
    void OnItemButton();
    void OnItemCombo(int index);
};
