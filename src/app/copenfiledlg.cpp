#include "copenfiledlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "celistwidget.h"
#include "cinfodlgwin.h"
#include "cmakeraddresses.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "ctoolbutton.h"
#include "uihelpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>

QString COpenFileDlg::manualAddress = CMakerAddresses::manualPage();

namespace {

const int RightWidth = 150;
const int BottomHeight = 100;
const int ContentWidth = 800;
const int ContentHeight = 530;

const char ListSheet[] = "QListWidget { background: transparent; border: none; }"
                         "                           "
                         "QListWidget::item:selected { background: #888888; border: #AAAAAA; "
                         "border-radius: 3px; selection-color: #FFFFFF; }"
                         "                           "
                         "QListWidget::item:hover { background: #AAAAAA; border: #CCCCCC; "
                         "border-radius: 3px; selection-color: #FFFFFF; }";

} // namespace

COpenFileDlg::COpenFileDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , dataFile(dataFile)
{
    rightPanel = new QWidget(this);
    bottomPanel = new QWidget(this);

    newButton
            = makeButton(rightPanel, "Create New", QStringLiteral("od-new.png"), true, 64, 100, 100);
    openButton = makeButton(bottomPanel, "Open", QStringLiteral("od-open.png"), true, 64, 80, 90);
    browseButton = makeButton(rightPanel,
                              "Add Existing",
                              QStringLiteral("od-add.png"),
                              true,
                              64,
                              100,
                              100);
    deleteButton
            = makeButton(bottomPanel, "Remove", QStringLiteral("od-remove.png"), true, 64, 80, 90);
    backupManagerButton = makeButton(rightPanel,
                                     "Backup Manager",
                                     QStringLiteral("od-backup.png"),
                                     true,
                                     64,
                                     100,
                                     100);
    backupNowButton = makeButton(rightPanel,
                                 "Backup Now",
                                 QStringLiteral("menuicons/backup.png"),
                                 false,
                                 20,
                                 100,
                                 20);
    helpButton = makeButton(rightPanel, "Help", QStringLiteral("od-help.png"), true, 64, 100, 100);

    connect(newButton, &QToolButton::clicked, this, &COpenFileDlg::OnNew);
    connect(browseButton, &QToolButton::clicked, this, &COpenFileDlg::OnBrowse);
    connect(deleteButton, &QToolButton::clicked, this, &COpenFileDlg::OnDelete);
    connect(backupManagerButton, &QToolButton::clicked, this, &COpenFileDlg::OnBckManager);
    connect(helpButton, &QToolButton::clicked, this, &COpenFileDlg::onHelp);
    connect(openButton, &QToolButton::clicked, this, &COpenFileDlg::OnOpen);
    connect(newButton, &CToolButton::signalEnterEvent, this, &COpenFileDlg::slot_m_pNew_enter);
    connect(newButton, &CToolButton::signalLeaveEvent, this, &COpenFileDlg::slot_m_pNew_leave);
    connect(browseButton, &CToolButton::signalEnterEvent, this, &COpenFileDlg::slot_m_pBrowse_enter);
    connect(browseButton, &CToolButton::signalLeaveEvent, this, &COpenFileDlg::slot_m_pBrowse_leave);
    connect(deleteButton, &CToolButton::signalEnterEvent, this, &COpenFileDlg::slot_m_pDelete_enter);
    connect(deleteButton, &CToolButton::signalLeaveEvent, this, &COpenFileDlg::slot_m_pDelete_leave);
    connect(backupManagerButton,
            &CToolButton::signalEnterEvent,
            this,
            &COpenFileDlg::slot_m_pBckManager_enter);
    connect(backupManagerButton,
            &CToolButton::signalLeaveEvent,
            this,
            &COpenFileDlg::slot_m_pBckManager_leave);
    connect(helpButton, &CToolButton::signalEnterEvent, this, &COpenFileDlg::slot_m_pHelp_enter);
    connect(helpButton, &CToolButton::signalLeaveEvent, this, &COpenFileDlg::slot_m_pHelp_leave);
    connect(openButton, &CToolButton::signalEnterEvent, this, &COpenFileDlg::slot_m_pOpen_enter);
    connect(openButton, &CToolButton::signalLeaveEvent, this, &COpenFileDlg::slot_m_pOpen_leave);
    connect(backupNowButton, &QToolButton::clicked, this, &COpenFileDlg::manualBackupNow);
    // Restoring a backup replaces collection files under the open collection's feet.
    backupManagerButton->setEnabled(!dataFile || dataFile->isNull());

    list = new CEListWidget(this);
    list->setIconSize(QSize(96, 96));
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Snap);
    list->setFlow(QListView::LeftToRight);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSpacing(2);
    list->setResizeMode(QListView::Adjust);
    // A tile with its picture and two lines of 13-pixel text is some 133 pixels high: rows
    // a few pixels further apart keep a chosen tile's highlight off the next row.
    list->setGridSize(WallCell);
    connect(list, &CEListWidget::signalMoved, this, &COpenFileDlg::OnMoved);
    connect(list, &CEListWidget::signalMoved, this, &COpenFileDlg::OnSelected);
    connect(list, &QListWidget::itemPressed, this, &COpenFileDlg::OnSelected);
    connect(list, &QListWidget::currentRowChanged, this, &COpenFileDlg::OnSelected);
    connect(list, &QListWidget::itemDoubleClicked, this, &COpenFileDlg::OnThumbItemDoubleClicked);
    connect(list, &QListWidget::clicked, this, &COpenFileDlg::onSelectItem);
    connect(list, &QListWidget::currentItemChanged, this, &COpenFileDlg::onSelectItem);

    applyTheme();

    newButton->move(25, 10);
    browseButton->move(25, 10 + 110);
    backupManagerButton->move(25, 10 + 2 * 110 + 8);
    backupNowButton->move(25 - 3, 10 + 2 * 110 + backupManagerButton->height() + 3);
    helpButton->move(25, 10 + 3 * 110 + 28);
    list->move(0, 32);

    updateList();
    onSelectItem();
}

QString COpenFileDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

CToolButton *COpenFileDlg::makeButton(QWidget *panel,
                                      const char *caption,
                                      const QString &icon,
                                      bool textUnder,
                                      int iconSize,
                                      int width,
                                      int height)
{
    auto *button = new CToolButton(panel);
    button->setText(tr2(caption));
    button->setToolButtonStyle(textUnder ? Qt::ToolButtonTextUnderIcon
                                         : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(iconSize, iconSize));
    setButtonIcon(button, icon);
    button->resize(width, height);
    return button;
}

void COpenFileDlg::setButtonIcon(CToolButton *button, const QString &file)
{
    const QString folder = settings ? settings->imagesFolder : QString();
    button->setIcon(QIcon(QPixmap(folder + file)));
}

void COpenFileDlg::slot_m_pNew_enter()
{
    setButtonIcon(newButton, QStringLiteral("od-newh.png"));
}
void COpenFileDlg::slot_m_pOpen_enter()
{
    setButtonIcon(openButton, QStringLiteral("od-openh.png"));
}
void COpenFileDlg::slot_m_pBrowse_enter()
{
    setButtonIcon(browseButton, QStringLiteral("od-addh.png"));
}
void COpenFileDlg::slot_m_pDelete_enter()
{
    setButtonIcon(deleteButton, QStringLiteral("od-removeh.png"));
}
void COpenFileDlg::slot_m_pBckManager_enter()
{
    setButtonIcon(backupManagerButton, QStringLiteral("od-backuph.png"));
}
void COpenFileDlg::slot_m_pHelp_enter()
{
    setButtonIcon(helpButton, QStringLiteral("od-helph.png"));
}
void COpenFileDlg::slot_m_pNew_leave()
{
    setButtonIcon(newButton, QStringLiteral("od-new.png"));
}
void COpenFileDlg::slot_m_pOpen_leave()
{
    setButtonIcon(openButton, QStringLiteral("od-open.png"));
}
void COpenFileDlg::slot_m_pBrowse_leave()
{
    setButtonIcon(browseButton, QStringLiteral("od-add.png"));
}
void COpenFileDlg::slot_m_pDelete_leave()
{
    setButtonIcon(deleteButton, QStringLiteral("od-remove.png"));
}
void COpenFileDlg::slot_m_pBckManager_leave()
{
    setButtonIcon(backupManagerButton, QStringLiteral("od-backup.png"));
}
void COpenFileDlg::slot_m_pHelp_leave()
{
    setButtonIcon(helpButton, QStringLiteral("od-help.png"));
}

void COpenFileDlg::applyTheme()
{
    background = QImage();
    if (settings)
        CThemeResources::loadImage(settings->imagesFolder + QStringLiteral("od-backg.jpg"),
                                   &background);
    rightPanel->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    bottomPanel->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        for (CToolButton *button :
             {newButton, browseButton, backupManagerButton, backupNowButton, helpButton})
            theme->applyStyle(button, CThemeResources::GoldButtonRole);
        theme->applyStyle(openButton, CThemeResources::GreyButtonRole);
        theme->applyStyle(deleteButton, CThemeResources::GreyButtonRole);
        theme->applyStyle(list, 4);
    }
    list->setStyleSheet(QString::fromLatin1(ListSheet));

    QWidget *window = parentWidget();
    resize(ContentWidth, ContentHeight);
    if (!window)
        return;
    window->setWindowTitle(tr2("DataBase Manager"));
    window->setMinimumSize(ContentWidth, ContentHeight);
    window->resize(ContentWidth, ContentHeight);

    // Centred over the main window, which owns the widget that owns this window.
    QPoint origin;
    QSize area;
    if (QWidget *owner = window->parentWidget()) {
        QWidget *main = owner->parentWidget() ? owner->parentWidget() : owner;
        origin = main->isWindow() ? main->pos() : main->mapToGlobal(QPoint(0, 0));
        area = main->size();
    } else {
        const QRect desktop = QApplication::desktop()->availableGeometry(window);
        origin = desktop.topLeft();
        area = desktop.size();
    }
    const int x = origin.x() + (area.width() - ContentWidth) / 2;
    const int y = origin.y() + (area.height() - ContentHeight) / 2;
    window->move(qMax(0, x), qMax(0, y));
    fitWindowToScreen(window);
}

QString COpenFileDlg::elideText(const QString &text, int maxWidth, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString dots = QStringLiteral("...");
    int i = 0;
    for (; i < text.length(); ++i) {
        if (metrics.horizontalAdvance(text.left(i) + dots) > maxWidth)
            break;
    }
    if (text.length() > i + 1)
        return text.left(i) + dots;
    return text;
}

QIcon COpenFileDlg::tileIcon(const QImage &picture)
{
    // Every tile shows its picture on the same square, small pictures enlarged and others
    // fitted, so that the names under them line up.
    const int side = TilePicture;
    QPixmap square(side, side);
    square.fill(Qt::transparent);
    if (!picture.isNull()) {
        const QImage fitted = picture.scaled(side,
                                             side,
                                             Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation);
        QPainter painter(&square);
        painter.drawImage((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted);
    }
    QIcon icon(square);
    // Selection must not tint the collection's picture.
    icon.addPixmap(square, QIcon::Selected, QIcon::Off);
    return icon;
}

QString COpenFileDlg::itemText(const CollectionInfo &entry, const QString &name) const
{
    return name + QStringLiteral("\n") + tr2("Items") + QStringLiteral(": ")
           + QString::number(entry.itemCount);
}

bool COpenFileDlg::validRow() const
{
    const int row = list->currentRow();
    return row >= 0 && row < entries.size();
}

void COpenFileDlg::updateList()
{
    entries.clear();
    if (settings) {
        const QString fallback = settings->imagesFolder + QStringLiteral("noimage.png");
        for (int i = 0; i < settings->recentFiles.size(); ++i) {
            CollectionInfo entry;
            if (CDataFile::readCollectionInfo(settings->recentFiles.at(i), &entry, fallback)) {
                entries.append(entry);
            } else {
                // Unreadable, foreign or newer files leave the list; the settings file learns
                // it at its next save.
                settings->recentFiles.removeAt(i);
                --i;
            }
        }
    }

    list->clear();
    for (int i = 0; i < entries.size(); ++i) {
        const CollectionInfo &entry = entries.at(i);
        auto *item = new QListWidgetItem(list);
        item->setText(itemText(entry, elideText(entry.name, 82, list->font())));
        item->setIcon(tileIcon(entry.icon));
        QFont font = item->font();
        font.setPixelSize(13);
        item->setFont(font);
        item->setData(Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsDropEnabled);
    }
    if (list->count() > 0) {
        list->setCurrentRow(0);
        list->item(0)->setSelected(true);
        list->setFocus();
        onSelectItem();
    }
}

void COpenFileDlg::onSelectItem()
{
    const int row = list->currentRow();
    if (entries.isEmpty() || row < 0)
        return;
    if (row >= entries.size()) {
        dateText = QStringLiteral("......");
    } else {
        const QFileInfo file(entries.at(row).path);
        if (file.exists()) {
            if (dataFile && dataFile->isNull()) {
                dataFile->fileName = file.fileName();
                if (dataFile->storage)
                    dataFile->storage->storageSettings.imageFolder = file.absolutePath()
                                                                     + QLatin1Char('/')
                                                                     + file.completeBaseName()
                                                                     + QLatin1Char('/');
            }
            const QString format = dataFile ? dataFile->dateFormat : QStringLiteral("MM/dd/yyyy");
            dateText = file.lastModified().toString(format);
        } else {
            dateText = QStringLiteral("......");
        }
    }
    update();
}

void COpenFileDlg::OnSelected()
{
    pressedRow = list->currentRow();
}

void COpenFileDlg::finish(int code)
{
    result = code;
    if (parentWidget())
        parentWidget()->close();
}

void COpenFileDlg::OnOpen()
{
    if (!validRow())
        return;
    const CollectionInfo &entry = entries.at(list->currentRow());
    QString typed;
    if (entry.passwordFlag) {
        if (CInfoDlgWin::passwordRequest(settings, &typed, this) != 0)
            return;
        if (!dataFile || !dataFile->checkPassword(typed, entry.storedPassword)) {
            CInfoDlgWin::message(tr2("Error"), tr2("Wrong password!"), settings, this);
            return;
        }
    }
    typedPassword = typed;
    selectedPath = entry.path;
    finish(2);
}

void COpenFileDlg::OnThumbItemDoubleClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    list->setCurrentRow(list->row(item));
    OnOpen();
}

void COpenFileDlg::OnNew()
{
    finish(1);
}

void COpenFileDlg::OnDelete()
{
    if (!validRow())
        return;
    const QString text = tr2("Are You sure?") + QStringLiteral("\r\n")
                         + tr2("Do You want to delete?");
    if (CInfoDlgWin::question(tr2("Question"), text, settings, this) != 0)
        return;
    if (settings)
        settings->removeRecentFile(entries.at(list->currentRow()).path);
    updateList();
}

void COpenFileDlg::OnBrowse()
{
    const QString path = QFileDialog::getOpenFileName(this,
                                                      tr2("Add DataBase"),
                                                      settings ? settings->getDocsPath() : QString(),
                                                      tr2("Books Folio Shelfkeep Files")
                                                              + QStringLiteral("(*.zfk)"));
    if (path.length() <= 4)
        return;
    if (settings)
        settings->addRecentFile(path, true);
    updateList();
}

void COpenFileDlg::OnBckManager()
{
    // The backup manager window belongs to the collection set-up; until it exists this only
    // refreshes the list, as it does after the manager has run.
    updateList();
}

void COpenFileDlg::manualBackupNow()
{
    if (!validRow())
        return;
    const QString folder = QFileDialog::getExistingDirectory(this,
                                                             tr2("Backup"),
                                                             settings ? settings->backupFolder
                                                                      : QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty() || !dataFile)
        return;
    dataFile->backupCollectionFile(entries.at(list->currentRow()).path, folder);
}

void COpenFileDlg::onHelp()
{
    QDesktopServices::openUrl(QUrl(manualAddress));
}

void COpenFileDlg::OnMoved()
{
    for (int surplus = list->count() - entries.size(); surplus > 0; --surplus)
        delete list->takeItem(list->count() - 1);

    if (pressedRow >= 0 && pressedRow < list->count()) {
        const QVariant key = list->item(pressedRow)->data(Qt::UserRole);
        int target = -1;
        for (int row = 0; row < list->count(); ++row) {
            if (row != pressedRow && list->item(row)->data(Qt::UserRole) == key) {
                target = row;
                break;
            }
        }
        if (target >= 0 && pressedRow < entries.size() && target < entries.size()) {
            if (settings) {
                const int from = settings->recentFiles.indexOf(entries.at(pressedRow).path);
                const int to = settings->recentFiles.indexOf(entries.at(target).path);
                if (from >= 0 && to >= 0)
                    settings->recentFiles.move(from, to);
            }
            entries.move(pressedRow, target);
            for (int i = 0; i < list->count() && i < entries.size(); ++i) {
                const CollectionInfo &entry = entries.at(i);
                QListWidgetItem *item = list->item(i);
                item->setText(itemText(entry, entry.name));
                item->setIcon(tileIcon(entry.icon));
                item->setData(Qt::UserRole, i);
            }
        }
    }
    list->reset();
    pressedRow = -1;
    update();
}

void COpenFileDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        OnOpen();
    // Escape goes on to the window, which closes as by its title bar.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    event->accept();
}

void COpenFileDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    list->resize(w - RightWidth, h - 127);
    rightPanel->setGeometry(w - RightWidth, 0, RightWidth, h);
    bottomPanel->setGeometry(0, h - BottomHeight, w - RightWidth, BottomHeight);
    openButton->move(bottomPanel->width() - 170, 7);
    deleteButton->move(bottomPanel->width() - 85, 7);
}

void COpenFileDlg::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    const QFont initialFont = painter.font();
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, true);
    CThemeResources::setSectionFont(&painter);
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setBrush(Qt::white);
    painter.fillRect(rect(), Qt::white);

    QLinearGradient gradient(0, 0, 0, 32);
    gradient.setColorAt(0, QColor(79, 81, 92));
    gradient.setColorAt(1, QColor(32, 33, 45));
    painter.fillRect(QRect(0, 0, w - RightWidth, 32), gradient);

    gradient.setStart(0, h - BottomHeight);
    gradient.setFinalStop(0, h);
    gradient.setColorAt(0, QColor(31, 32, 44));
    gradient.setColorAt(1, QColor(79, 81, 92));
    painter.fillRect(QRect(0, h - 95, w - RightWidth, h), gradient);

    painter.fillRect(QRect(w - RightWidth, 0, RightWidth, h), QColor(70, 72, 83));

    if (!background.isNull())
        painter.drawImage(w - RightWidth - background.width(),
                          h - background.height() - 95,
                          background);

    painter.setPen(QColor(33, 34, 41));
    painter.drawLine(w - RightWidth, 0, w - RightWidth, h);
    painter.setPen(QColor(98, 101, 116));
    painter.drawLine(w - 149, 0, w - 149, h);
    painter.setPen(QColor(126, 129, 142));
    painter.drawLine(0, h - 95, w - 151, h - 95);

    painter.setPen(QColor(33, 34, 41));
    painter.drawLine(w - 10, 228, w - 140, 228);
    painter.setPen(QColor(98, 101, 116));
    painter.drawLine(w - 10, 229, w - 140, 229);
    painter.setPen(QColor(33, 34, 41));
    painter.drawLine(w - 10, 359, w - 140, 359);
    painter.setPen(QColor(98, 101, 116));
    painter.drawLine(w - 10, 360, w - 140, 360);

    if (entries.isEmpty())
        return;

    const int row = list->currentRow();
    QListWidgetItem *current = list->currentItem();
    if (current)
        painter.drawPixmap(15, h - 79, current->icon().pixmap(64, 64, QIcon::Normal, QIcon::Off));

    painter.setPen(Qt::white);
    const bool hasEntry = current && row >= 0 && row < entries.size();
    if (hasEntry) {
        const CollectionInfo &entry = entries.at(row);
        QFont font = initialFont;
        font.setPixelSize(14);
        painter.setFont(font);
        const QString text = elideText(entry.name, w - 420, painter.font()) + QStringLiteral("\n")
                             + tr2("Items") + QStringLiteral(": ")
                             + QString::number(entry.itemCount) + QStringLiteral("\n") + dateText;
        painter.drawText(QRect(95, h - 79, w - 420, 74), Qt::AlignLeft, text);
    }
    if (!settings || !settings->hideDatabasePath) {
        QFont font = initialFont;
        font.setPointSize(8);
        painter.setFont(font);
        const QString path = hasEntry ? entries.at(row).path : QString();
        painter.drawText(QRect(95, h - 24, w - 410, 74),
                         Qt::AlignLeft,
                         elideText(path, w - 410, painter.font()));
    }
}
