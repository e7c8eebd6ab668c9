#pragma once

#include <QImage>
#include <QString>

class CAppSettings;
class QListWidget;

// The pictures a collection can take as its icon: the theme's built-in book pictures, and any
// picture cut to the icon's outline.
class CCollectionIcons
{
public:
    static const int Edge = 96;

    explicit CCollectionIcons(const CAppSettings *settings);

    // The picture at the icon's size, cut by the outline; what the picture leaves clear stays
    // clear.
    QImage masked(const QImage &image) const;
    // Adds the built-in pictures to the list, each named `prefix` and its row number.
    void addBuiltIn(QListWidget *list, const QString &prefix) const;

private:
    const CAppSettings *settings;
    QImage mask;
};
