#include "cimagemanager.h"

#include "cappsettings.h"
#include "ceditmarker.h"
#include "celistwidget.h"
#include "cstorage.h"
#include "cthemeresources.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOption>

CImageManager::CImageManager(bool *resetFlag,
                             QWidget *parent,
                             int maxCount,
                             CStorage *storage,
                             CAppSettings *settings,
                             QWidget *owner,
                             double scale)
    : QWidget(parent)
    , scale(scale)
    , owner(owner)
    , maxCount(maxCount)
    , thumbWidth(int(80 * scale))
    , thumbHeight(int(80 * scale))
    , storage(storage)
    , settings(settings)
    , resetFlag(resetFlag)
{
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    const QString images = settings ? settings->imagesFolder : QString();
    const int side = int(20 * scale);
    auto makeButton = [&](const char *tip, const char *icon) {
        auto *button = new QPushButton(this);
        button->resize(side, side);
        button->setToolTip(translate(table, QLatin1String(tip)));
        button->setIcon(QIcon(images + QLatin1String(icon)));
        return button;
    };
    addButton = makeButton("Add", "edit-add12.png");
    delButton = makeButton("Del", "remove12.png");
    editButton = makeButton("Edit Image", "edit12.png");
    clearButton = makeButton("Clear", "delete-all12.png");
    firstButton = makeButton("Move to First", "nav-left12.png");
    if (maxCount == 1) {
        clearButton->hide();
        firstButton->hide();
    }

    imageList = new CEListWidget(resetFlag, this, this);
    imageList->setViewMode(QListView::IconMode);
    imageList->setFlow(QListView::LeftToRight);
    imageList->setMovement(QListView::Static);
    imageList->setGridSize(QSize(thumbWidth + 8, thumbHeight + 32));
    imageList->setSpacing(2);
    imageList->setSelectionMode(QAbstractItemView::SingleSelection);
    imageList->setResizeMode(QListView::Adjust);
    imageList->setIconSize(QSize(thumbWidth, thumbHeight));
    imageList->setWordWrap(true);

    separator = new QLabel(this);
    updateButtons();
}

void CImageManager::clearImages()
{
    imageList->clear();
    images.clear();
    updateButtons();
    update();
}

void CImageManager::addImageItem(const CDataFile::simageitem &item, bool)
{
    // Thumbnails of stored pictures come from the store's preview cache, so a picture is not
    // decoded in full for the editor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    images << item;
    auto *row = new QListWidgetItem(item.caption, imageList);
    if (storage) {
        const QImage preview = storage->getPreview(item.id, thumbWidth, thumbHeight);
        if (!preview.isNull())
            row->setIcon(QIcon(QPixmap::fromImage(
                    preview.scaled(thumbWidth, thumbHeight, Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation))));
    }
    row->setData(Qt::UserRole, item.id);
    imageList->setCurrentItem(row);
    updateButtons();
    update();
    QApplication::restoreOverrideCursor();
}

void CImageManager::updateButtons()
{
    // Adding, editing and removing pictures come later: until then the buttons are shown
    // but cannot be pressed, and the entries stay as they were loaded.
    addButton->setEnabled(false);
    delButton->setEnabled(false);
    editButton->setEnabled(false);
    clearButton->setEnabled(false);
    firstButton->setEnabled(false);
}

void CImageManager::paintEvent(QPaintEvent *)
{
    CEditMarker::follow(this, imageList);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CImageManager::resizeEvent(QResizeEvent *)
{
    const int s = int(25 * scale);
    QColor line(190, 190, 190);
    if (settings && settings->theme)
        line = settings->theme->themeColor(line);
    separator->setStyleSheet(QStringLiteral("background: #%1%2%3;")
                                     .arg(line.red(), 0, 16)
                                     .arg(line.green(), 0, 16)
                                     .arg(line.blue(), 0, 16));
    const bool wide = height() < width() - 40 * scale;
    QPushButton *order[] = {addButton, delButton, clearButton, editButton, firstButton};
    for (int i = 0; i < 5; ++i)
        order[i]->move(wide ? QPoint(4, 4 + i * s) : QPoint(4 + i * s, 4));
    if (wide) {
        imageList->setGeometry(int((4 * scale + 35) * scale), 4, int(width() - 43 * scale),
                               height() - 10);
        separator->setGeometry(int(28 * scale), 4, 1, height() - 9);
    } else {
        imageList->setGeometry(4, int(39 * scale), width() - 8, int(height() - 43 * scale));
        separator->setGeometry(4, int(28 * scale), width() - 9, 1);
    }
}
