/*
 * Asks for the folder, file name, title and icon of a new collection and checks that its files can
 * be created. The mode decides the form: 1 takes icon and preview count from template bytes, 2 is
 * a low form without icon choice, and other values offer the built-in icons. The constructor
 * builds the controls, suggests a free file name and fills the icon list. OnOk runs validatePaths,
 * which sets resultPath, then fills the data file unless mode is 1, sets result and closes the
 * parent window. The icon list's current item is the one source of the icon, whichever method put
 * it there.
 */
#include "cnewfiledlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "cinfodlgwin.h"
#include "collectioninfo.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QBuffer>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

namespace {

const QString Extension = QStringLiteral(".zfk");

bool endsWithSeparator(const QString &folder)
{
    // Both kinds of slash count, so a path typed or returned in Windows style does not get a
    // second separator.
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
}

QString withSeparator(const QString &folder)
{
    return endsWithSeparator(folder) ? folder : folder + QLatin1Char('/');
}

QString withExtension(const QString &name)
{
    // The test respects letter case: "novels" and "novels.zfk" both give "novels.zfk", while
    // "novels.ZFK" gets the ending added.
    return name.endsWith(Extension) ? name : name + Extension;
}

} // namespace

CNewFileDlg::CNewFileDlg(CDataFile *dataFile,
                         CAppSettings *settings,
                         QWidget *parent,
                         int mode,
                         const QByteArray *templateData)
    : QWidget(parent)
    , templateData(templateData)
    , mode(mode)
    , dataFile(dataFile)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , icons(settings)
{
    page = new QWidget(this);
    page->setGeometry(16, 15, 768, 540);
    // The captions are painted by paintEvent on the dialog, beneath this child widget, so an
    // opaque page would hide them.
    page->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));

    okButton = new QPushButton(tr2("Create"), this);
    okButton->resize(80, 20);
    cancelButton = new QPushButton(tr2("Cancel"), this);
    cancelButton->resize(80, 20);

    fileNameEdit = new QLineEdit(page);
    fileNameEdit->setGeometry(0, 20, 200, 22);
    folderEdit = new QLineEdit(page);
    folderEdit->setGeometry(210, 20, 500, 22);
    folderEdit->setReadOnly(true);
    if (settings) {
        const QString docs = settings->getDocsPath();
        QDir().mkpath(docs);
        folderEdit->setText(docs);
    }
    // The folder must already be filled in, because the suggested name is tested against the files
    // in it.
    makeDefaultFileName();

    browseButton = new QPushButton(QStringLiteral("..."), page);
    browseButton->setGeometry(720, 20, 40, 20);

    nameEdit = new QLineEdit(page);
    nameEdit->setGeometry(0, 70, 760, 22);

    iconList = new QListWidget(page);
    iconList->setGeometry(0, 163, 760, 300);
    iconList->setViewMode(QListView::IconMode);
    iconList->setIconSize(QSize(CCollectionIcons::Edge, CCollectionIcons::Edge));
    iconList->setMovement(QListView::Static);
    iconList->setFlow(QListView::LeftToRight);
    iconList->setWrapping(true);
    iconList->setResizeMode(QListView::Adjust);
    iconList->setSelectionMode(QAbstractItemView::SingleSelection);
    iconList->setSpacing(2);

    previewCountBox = new QComboBox(page);
    previewCountBox->setGeometry(710, 470, 50, 22);
    previewCountBox->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    previewCountBox->setCurrentIndex(0);

    customIconButton = new QPushButton(tr2("Custom Icon"), page);
    customIconButton->setGeometry(0, 490, 180, 20);
    showAllButton = new QPushButton(tr2("Show All"), page);
    showAllButton->setGeometry(190, 490, 180, 20);

    previewQualityBox = new QComboBox(page);
    previewQualityBox->setGeometry(685, 500, 75, 22);
    // The pixel sizes are stored as item data, independent of the translated labels. Index 1, 384
    // by 384, is preselected.
    previewQualityBox->addItem(tr2("Low"), QSize(256, 256));
    previewQualityBox->addItem(tr2("Medium"), QSize(384, 384));
    previewQualityBox->addItem(tr2("High"), QSize(512, 512));
    previewQualityBox->setCurrentIndex(1);

    iconList->setVisible(mode != 2);
    previewCountBox->setVisible(mode != 2);
    customIconButton->setVisible(mode != 2);
    showAllButton->setVisible(mode == 1);

    connect(okButton, &QPushButton::clicked, this, &CNewFileDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CNewFileDlg::OnCancel);
    connect(browseButton, &QPushButton::clicked, this, &CNewFileDlg::OnBrowse);
    connect(customIconButton, &QPushButton::clicked, this, &CNewFileDlg::OnCustomIcon);
    connect(showAllButton, &QPushButton::clicked, this, &CNewFileDlg::slotShowAllIcon);

    // The size set here depends on the mode, so the buttons are placed afterwards. At 800 by 580
    // OK stands at (410, 550) and Cancel at (210, 550); in mode 2 the height is 150 and both stand
    // at y 120.
    setupWindow();
    okButton->move(width() / 2 + 10, height() - 30);
    cancelButton->move(width() / 2 - 190, height() - 30);

    OnColTypeChanged(0);
    page->show();
}

QString CNewFileDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

void CNewFileDlg::setupWindow()
{
    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
        // The casts give the list one element type, which the range loop needs to deduce it.
        for (QWidget *edit : {static_cast<QWidget *>(fileNameEdit),
                              static_cast<QWidget *>(folderEdit),
                              static_cast<QWidget *>(nameEdit)})
            theme->applyStyle(edit, CThemeResources::EditorBodyRole);
        for (QWidget *button : {browseButton, customIconButton, showAllButton})
            theme->applyStyle(button, CThemeResources::MainRole);
        theme->applyStyle(iconList, 4);
        theme->applyStyle(previewCountBox, 14);
        theme->applyStyle(previewQualityBox, 14);
        // The narrow box needs the room of its side padding for "Medium".
        previewQualityBox->setStyleSheet(previewQualityBox->styleSheet()
                                         + QStringLiteral("QComboBox { padding-left: 2px; "
                                                          "padding-right: 1px; }"));
    }
    const QSize size(800, mode == 2 ? 150 : 580);
    resize(size);
    // Without a parent the widget keeps its size, and there is no window to frame or centre.
    QWidget *window = parentWidget();
    if (!window)
        return;
    setFixedDialogFrame(window, tr2("New Collection"), size.width(), size.height());
    // The dialog is centred over the top-level window that holds its parent, not over the parent
    // widget, which may be just a part of it.
    centreWindowOver(window,
                     window->parentWidget() ? window->parentWidget()->window() : nullptr,
                     size);
}

// The argument is not used; the choice depends on mode. Mode 2 fills the list as well although it
// is hidden, so that currentIcon still finds a selected icon for the default template.
void CNewFileDlg::OnColTypeChanged(int)
{
    iconList->clear();
    if (mode == 1) {
        // Only the header is read, into a scratch collection: the caller's stays as it is.
        CDataFile header(nullptr, nullptr, true);
        QImage icon;
        if (templateData) {
            QBuffer buffer;
            buffer.setData(*templateData);
            if (buffer.open(QIODevice::ReadOnly)) {
                QDataStream stream(&buffer);
                if (header.load(stream, QString(), QString(), nullptr) == 0) {
                    icon = header.icon;
                    // The count starts at 1 and the box index at 0, so 3 selects index 2. Values
                    // outside the box are clamped: 0 gives index 0 and 7 gives index 2.
                    previewCountBox->setCurrentIndex(qBound(0, int(header.previewCount) - 1, 2));
                }
            }
        }
        // The item is added even when the header could not be read; it then has an empty icon.
        iconList->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(icon)), QString()));
    } else {
        icons.addBuiltIn(iconList, tr2("Books") + QLatin1Char(' '));
    }
    if (iconList->count() > 0)
        iconList->setCurrentRow(0);
}

void CNewFileDlg::slotShowAllIcon()
{
    // One use is enough, as the list then holds the template's icon and the built-in ones. The
    // template's icon is put first and selected again, so showing the others does not change the
    // choice.
    showAllButton->setEnabled(false);
    iconList->clear();
    CollectionInfo info;
    CDataFile::readCollectionInfo(QString(),
                                  &info,
                                  settings ? settings->imagesFolder + QStringLiteral("noimage.png")
                                           : QString(),
                                  templateData);
    iconList->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(info.icon)), QString()));
    icons.addBuiltIn(iconList, QStringLiteral("Custom "));
    iconList->setCurrentRow(0);
}

void CNewFileDlg::OnCustomIcon()
{
    const QString path
            = QFileDialog::getOpenFileName(this,
                                           tr2("Open Image"),
                                           QString(),
                                           tr2("Image Files")
                                                   + QStringLiteral(
                                                           " (*.png *.jpg *.jpeg *.gif *.bmp)"));
    // A cancelled dialog returns an empty path, which this test also catches. A file that cannot
    // be read as an image is dropped below without a message.
    if (path.size() <= 3)
        return;
    const QImage image(path);
    if (image.isNull())
        return;
    // The number follows the length of the list: with four icons present the new one is called
    // "Custom 5".
    auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(icons.masked(image))),
                                     QStringLiteral("Custom ")
                                             + QString::number(iconList->count() + 1));
    iconList->addItem(item);
    // Selecting the new item is what makes it the collection's icon, since currentIcon reads the
    // current item.
    iconList->setCurrentItem(item);
}

void CNewFileDlg::OnBrowse()
{
    const QString folder = QFileDialog::getExistingDirectory(this,
                                                             tr2("Add DataBase"),
                                                             QString(),
                                                             QFileDialog::ShowDirsOnly);
    // The separator is added here because validatePaths joins folder and name directly. Cancelling
    // returns an empty string and keeps the old folder.
    if (!folder.isEmpty())
        folderEdit->setText(withSeparator(folder));
}

// Suggests a name without its ending. If "mybookcollection.zfk" and "mybookcollection1.zfk" exist,
// the result is "mybookcollection2". Mode 2 starts from the text already in the field, while the
// other modes leave a name that is present alone.
void CNewFileDlg::makeDefaultFileName()
{
    QString base;
    if (mode == 2) {
        base = fileNameEdit->text();
    } else {
        if (!fileNameEdit->text().isEmpty())
            return;
        base = QStringLiteral("mybookcollection");
    }
    const QString folder = withSeparator(folderEdit ? folderEdit->text() : QString());
    if (!QFileInfo::exists(folder + base + Extension)) {
        fileNameEdit->setText(base);
        return;
    }
    int n = 1;
    for (; n < 1000000; ++n) {
        const QString candidate = folder + base + QString::number(n);
        // The name without the ending is tested as well, so an existing file or folder called
        // "mybookcollection1" also makes the number move on.
        if (!QFileInfo::exists(candidate + Extension) && !QFileInfo::exists(candidate))
            break;
    }
    fileNameEdit->setText(base + QString::number(n));
}

void CNewFileDlg::showError(const QString &text)
{
    CInfoDlgWin::message(tr2("Error"), text, settings, this);
}

// For the folder "/docs/" and the name "novels" the wrapper is "/docs/novels.zfk", the file
// "/docs/novels.zfk/novels.zfk" and the image folder "/docs/novels.zfk/novels". Typing
// "novels.zfk" gives the same three paths. The folder text must end in a separator. On failure a
// message is shown, false is returned and resultPath keeps its value.
bool CNewFileDlg::validatePaths()
{
    const QString typed = fileNameEdit->text();
    const QString folder = folderEdit->text();
    const QString name = withExtension(typed);
    const QString wrapper = folder + name;
    const QString filePath = withExtension(folder + name + QLatin1Char('/') + typed);
    const QString imageFolder = filePath.left(filePath.size() - Extension.size());

    if (typed.isEmpty()) {
        showError(tr2("Wrong database file name!"));
        return false;
    }
    QString blank = nameEdit->text();
    // A title made of spaces alone counts as empty; the title itself is not changed.
    blank.remove(QLatin1Char(' '));
    if (blank.isEmpty()) {
        showError(tr2("Wrong collection name!"));
        return false;
    }
    if (QFileInfo::exists(wrapper) || QFileInfo::exists(filePath)
        || QFileInfo::exists(imageFolder)) {
        showError(tr2("Files or folders for new collection already exists!")
                  + QStringLiteral("\r\n") + tr2("Use another file name!"));
        return false;
    }
    // A test file where the wrapper folder will go: can this folder be written at all?
    QFile probe(wrapper);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        QFile::remove(wrapper);
        showError(tr2("Bad DB name or destination folder is write-protected!")
                  + QStringLiteral("\r\n") + tr2("Use another file name!"));
        return false;
    }
    // The probe must be gone before returning, because a folder of the same name is to take its
    // place.
    probe.close();
    probe.remove();

    resultPath = filePath;
    // Outside mode 2 the folder field now shows the wrapper folder, so after a success it no
    // longer holds the folder the user chose.
    if (mode != 2)
        folderEdit->setText(wrapper + QLatin1Char('/'));
    return true;
}

// Returns a null image when no item is selected. The requested edge is an upper limit, as QIcon
// does not enlarge a smaller picture.
QImage CNewFileDlg::currentIcon() const
{
    const QListWidgetItem *item = iconList->currentItem();
    if (!item)
        return QImage();
    return item->icon().pixmap(CCollectionIcons::Edge, CCollectionIcons::Edge).toImage();
}

// Needs a data file, which OnOk checks, and changes it in place with the title and icon chosen
// here.
void CNewFileDlg::buildDefaultTemplate()
{
    CDefaultTemplate::build(dataFile,
                            nameEdit->text(),
                            currentIcon(),
                            settings ? settings->imagesFolder : QString());
}

void CNewFileDlg::OnOk()
{
    // A failed check leaves the dialog open with the entries kept, so the user can correct them.
    if (!validatePaths())
        return;
    // A template collection arrives as file bytes that the caller writes and opens: the
    // collection in memory stays as it is until the new one has loaded.
    if (mode != 1 && dataFile)
        buildDefaultTemplate();
    // Set before the window closes, so that whoever waits for the close finds the outcome ready.
    result = 0;
    if (parentWidget())
        parentWidget()->close();
}

void CNewFileDlg::OnCancel()
{
    // Unlike OnExit, this leaves result at the value it had.
    if (parentWidget())
        parentWidget()->close();
}

void CNewFileDlg::OnExit()
{
    result = -1;
    if (parentWidget())
        parentWidget()->close();
}

void CNewFileDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    if (!page->isVisible())
        return;
    CThemeResources::setCaptionFont(&painter);
    const int x = page->x();
    const int w = page->width();
    const int top = page->y();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    // Each caption is 20 pixels high and lies just above its control: with the page at y 15 they
    // start at 15, 65 and 155, while the controls start at 35, 85 and 178. Moving a control in the
    // constructor means changing these offsets too.
    painter.drawText(QRect(x, top, w, 20), flags, tr2("Choose database location"));
    painter.drawText(QRect(x, top + 50, w, 20), flags, tr2("Enter Collection Name"));
    if (mode != 2)
        painter.drawText(QRect(x, top + 140, w, 20), flags, tr2("Choose Icon"));
}

void CNewFileDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
