#pragma once

#include <QToolButton>

// The ribbon's self-painted tool button: a light gradient while the pointer is over it, a dark
// one while it is down or checked, nothing otherwise. The icon keeps its colours when the button
// is disabled; only the text turns grey.
class CDrawButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CDrawButton(QWidget *parent = nullptr);

    // The 5 x 3 downward triangle shown by buttons that have no icon of their own.
    static QImage defaultIcon();

    // Room for the icon and the text where paintEvent puts them, which is not where the tool
    // button's own layout would.
    QSize sizeHint() const override;

    bool hovered = false;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
