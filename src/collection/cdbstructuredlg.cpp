#include "cdbstructuredlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString AuthorOption = QStringLiteral("rew_author_name");

QString sizeText(const QSize &size)
{
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

} // namespace

CDBStructureDlg::CDBStructureDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , dataFile(dataFile)
    , icons(settings)
{
    const QString pageSheet = QStringLiteral("QWidget { background: transparent; border: none; }");
    step1 = new QWidget(this);
    step1->setGeometry(16, 10, 768, 540);
    step1->setStyleSheet(pageSheet);
    step1->hide();
    step2 = new QWidget(this);
    step2->setGeometry(6, 10, 788, 540);
    step2->setStyleSheet(pageSheet);
    step2->hide();

    finishButton = new QPushButton(tr2("Finish"), this);
    cancelButton = new QPushButton(tr2("Cancel"), this);
    backButton = new QPushButton(tr2("Back"), this);
    nextButton = new QPushButton(tr2("Next"), this);
    for (QPushButton *button : {finishButton, cancelButton, backButton, nextButton})
        button->resize(80, 20);
    connect(finishButton, &QPushButton::clicked, this, &CDBStructureDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CDBStructureDlg::OnCancel);
    connect(backButton, &QPushButton::clicked, this, &CDBStructureDlg::OnStep1);
    connect(nextButton, &QPushButton::clicked, this, &CDBStructureDlg::OnStep2);
    backButton->hide();

    nameEdit = new QLineEdit(step1);
    nameEdit->resize(450, 22);
    imageSizeBox = new QComboBox(step1);
    imageSizeBox->resize(150, 22);
    authorOrderBox = new QCheckBox(tr2("Change first name to last name"), step1);
    authorOrderBox->setGeometry(0, 520, 250, 22);
    authorOrderBox->setChecked(dataFile
                               && dataFile->options.value(AuthorOption) == QLatin1String("true"));
    localiseBox = new QCheckBox(tr2("Localize to Current Language ?"), step1);
    localiseBox->setGeometry(350, 520, 250, 22);
    connect(localiseBox, &QCheckBox::toggled, this, &CDBStructureDlg::OnCurLang);
    const QString language = settings ? settings->language : QString();
    const bool localised = dataFile
                           && dataFile->options.value(QStringLiteral("localized"))
                                      == QLatin1String("true");
    if (language.isEmpty() || language == QLatin1String("English") || localised)
        localiseBox->hide();

    previewCountBox = new QComboBox(step1);
    previewCountBox->resize(50, 22);
    previewCountBox->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    previewCountBox->setCurrentIndex(dataFile ? qBound(0, int(dataFile->previewCount) - 1, 2) : 0);
    previewQualityBox = new QComboBox(step1);
    previewQualityBox->resize(80, 22);
    previewQualityBox->addItem(tr2("Low"), QSize(256, 256));
    previewQualityBox->addItem(tr2("Medium"), QSize(384, 384));
    previewQualityBox->addItem(tr2("High"), QSize(512, 512));
    previewQualityBox->setCurrentIndex(dataFile ? qBound(0, int(dataFile->previewQuality) - 1, 2)
                                                : 1);

    iconList = new QListWidget(step1);
    iconList->resize(668, 400);
    iconList->setIconSize(QSize(128, 128));
    iconList->setMovement(QListView::Static);
    iconList->setFlow(QListView::LeftToRight);
    iconList->setViewMode(QListView::IconMode);
    iconList->setWrapping(true);
    iconList->setResizeMode(QListView::Adjust);
    iconList->setSelectionMode(QAbstractItemView::SingleSelection);
    iconList->setSpacing(2);
    customIconButton = new QPushButton(tr2("Custom Icon"), step1);
    customIconButton->resize(180, 20);
    showAllButton = new QPushButton(tr2("Show All"), step1);
    showAllButton->resize(100, 20);
    connect(customIconButton, &QPushButton::clicked, this, &CDBStructureDlg::OnCustomIcon);
    connect(showAllButton, &QPushButton::clicked, this, &CDBStructureDlg::OnShowAll);
    fieldTable = new QTableWidget(step2);
    fieldTable->setGeometry(10, 5, 670, 500);

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        for (QWidget *button : {finishButton, backButton, nextButton})
            theme->applyStyle(button, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
        theme->applyStyle(customIconButton, CThemeResources::MainRole);
        theme->applyStyle(showAllButton, CThemeResources::MainRole);
        theme->applyStyle(nameEdit, CThemeResources::EditorBodyRole);
        for (QWidget *box : {imageSizeBox, previewCountBox, previewQualityBox})
            theme->applyStyle(box, 14);
        theme->applyStyle(iconList, 4);
        theme->applyStyle(authorOrderBox, 18);
        theme->applyStyle(localiseBox, 18);
        // The narrow box needs the room of its side padding for "Medium".
        previewQualityBox->setStyleSheet(previewQualityBox->styleSheet()
                                         + QStringLiteral("QComboBox { padding-left: 2px; "
                                                          "padding-right: 1px; }"));
    }
    const QSize size(700, 600);
    resize(size);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, tr2("Database Settings"), size.width(), size.height());
        centreWindowOver(window,
                         window->parentWidget() ? window->parentWidget()->window() : nullptr,
                         size);
    }

    const int buttonsY = height() - 30;
    cancelButton->move(width() / 2 - 135, buttonsY);
    backButton->move(width() / 2 - 40, buttonsY);
    nextButton->move(width() / 2 + 50, buttonsY);
    finishButton->move(width() / 2 + 50, buttonsY);
    nameEdit->move(0, 30);
    imageSizeBox->move(480, 30);
    iconList->move(0, 80);
    customIconButton->move(0, 490);
    showAllButton->move(200, 490);
    previewCountBox->move(620, 490);
    previewQualityBox->move(590, 520);

    static const int edges[] = {4096, 320, 640, 800, 1024, 1280, 1600, 2048, 3072};
    for (int edge : edges)
        imageSizeBox->addItem(sizeText(QSize(edge, edge)), QSize(edge, edge));
    const QSize current = dataFile ? dataFile->maxImageSize : QSize();
    int chosen = imageSizeBox->findData(current);
    // A size that is none of the offered ones is kept as an entry of its own: Finish must not
    // change it when the user did not choose another.
    if (chosen < 0 && current.isValid() && !current.isEmpty()) {
        imageSizeBox->addItem(sizeText(current), current);
        chosen = imageSizeBox->count() - 1;
    }
    imageSizeBox->setCurrentIndex(qMax(0, chosen));

    // The collection's own icon is named, so the user sees which one is in use.
    auto *icon = new QListWidgetItem(QIcon(QPixmap::fromImage(dataFile ? dataFile->icon : QImage())),
                                     tr2("Current"));
    iconList->addItem(icon);
    iconList->setCurrentItem(icon);
    if (dataFile)
        nameEdit->setText(dataFile->name);

    fillFieldTable();
    OnStep1();
}

QString CDBStructureDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

void CDBStructureDlg::fillFieldTable()
{
    fieldTable->setColumnCount(3);
    fieldTable->setHorizontalHeaderLabels({tr2("ID"), tr2("Name"), tr2("Type")});
    fieldTable->setColumnWidth(0, 120);
    fieldTable->setColumnWidth(1, 380);
    fieldTable->setColumnWidth(2, 120);
    // The page above is transparent: the table keeps a white ground of its own to be read on.
    fieldTable->setStyleSheet(
            QStringLiteral("QTableWidget { color: black; background: white; } "
                           "QLineEdit { color: black; background-color: white; }"));
    fieldTable->horizontalHeader()->setStretchLastSection(true);
    if (!dataFile)
        return;
    int row = 0;
    for (const CDataFile::sfielddata &field : qAsConst(dataFile->fields)) {
        if (field.page == 0)
            continue;
        fieldTable->setRowCount(row + 1);
        auto *key = new QTableWidgetItem(field.key);
        key->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto *title = new QTableWidgetItem(field.title);
        title->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        auto *type = new QTableWidgetItem(CDataFile::getTypeName(field.type));
        type->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        fieldTable->setItem(row, 0, key);
        fieldTable->setItem(row, 1, title);
        fieldTable->setItem(row, 2, type);
        ++row;
    }
}

int CDBStructureDlg::previewCount() const
{
    return previewCountBox->currentIndex() + 1;
}

int CDBStructureDlg::previewQuality() const
{
    return previewQualityBox->currentIndex() + 1;
}

bool CDBStructureDlg::localise() const
{
    return localiseBox->isChecked();
}

void CDBStructureDlg::OnStep1()
{
    step1->show();
    step2->hide();
    nextButton->show();
    backButton->hide();
    finishButton->hide();
    if (localiseBox->isChecked())
        OnCurLang(true);
    update();
}

void CDBStructureDlg::OnStep2()
{
    step1->hide();
    step2->show();
    nextButton->hide();
    backButton->show();
    finishButton->show();
    update();
}

void CDBStructureDlg::OnCurLang(bool checked)
{
    finishButton->setVisible(checked);
    nextButton->setVisible(!checked);
}

void CDBStructureDlg::OnShowAll()
{
    iconList->clear();
    iconList->addItem(
            new QListWidgetItem(QIcon(QPixmap::fromImage(dataFile ? dataFile->icon : QImage())),
                                tr2("Current")));
    icons.addBuiltIn(iconList, QStringLiteral("Custom "));
    if (iconList->count() > 0)
        iconList->setCurrentRow(0);
    showAllButton->setEnabled(false);
}

void CDBStructureDlg::OnCustomIcon()
{
    const QString path
            = QFileDialog::getOpenFileName(this,
                                           tr2("Open Image"),
                                           QString(),
                                           tr2("Image Files")
                                                   + QStringLiteral(
                                                           " (*.png *.jpg *.jpeg *.gif *.bmp)"));
    if (path.size() <= 4)
        return;
    const QImage image(path);
    if (image.isNull())
        return;
    auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(icons.masked(image))), QString());
    iconList->addItem(item);
    iconList->setCurrentItem(item);
    item->setSelected(true);
}

void CDBStructureDlg::OnOk()
{
    if (!dataFile) {
        closeWindow();
        return;
    }
    // A collection without a name could not be told apart in the lists: the user stays in the
    // window to type one, and nothing is applied meanwhile.
    if (nameEdit->text().trimmed().isEmpty()) {
        CInfoDlgWin::message(tr2("Error"), tr2("Wrong collection name!"), settings, this);
        OnStep1();
        nameEdit->setFocus();
        return;
    }
    result = 0;

    const QString before = dataFile->options.value(AuthorOption);
    const QString after = authorOrderBox->isChecked() ? QStringLiteral("true")
                                                      : QStringLiteral("false");
    dataFile->options.insert(AuthorOption, after);
    authorOrderChanged = after != before;

    if (const QListWidgetItem *icon = iconList->currentItem())
        dataFile->icon
                = icon->icon().pixmap(CCollectionIcons::Edge, CCollectionIcons::Edge).toImage();
    if (imageSizeBox->currentIndex() >= 0) {
        const QSize size = imageSizeBox->currentData().toSize();
        dataFile->maxImageSize = size;
        if (dataFile->storage)
            dataFile->storage->storageSettings.maxImageSize = size;
    }
    dataFile->name = nameEdit->text();

    int row = 0;
    for (CDataFile::sfielddata &field : dataFile->fields) {
        if (field.page == 0)
            continue;
        if (const QTableWidgetItem *title = fieldTable->item(row, 1))
            field.title = title->text();
        ++row;
    }
    closeWindow();
}

void CDBStructureDlg::closeWindow()
{
    if (parentWidget())
        parentWidget()->close();
}

void CDBStructureDlg::OnCancel()
{
    closeWindow();
}

void CDBStructureDlg::OnExit()
{
    closeWindow();
}

void CDBStructureDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    if (!step1->isVisible())
        return;
    CThemeResources::setCaptionFont(&painter);
    const QPoint o = step1->pos();
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    painter.drawText(QRect(o + QPoint(0, 10), QSize(width(), 20)), left, tr2("Collection Name"));
    painter.drawText(QRect(o + QPoint(480, 10), QSize(width(), 20)), left, tr2("Max Image Size"));
    painter.drawText(QRect(o + QPoint(0, 60), QSize(width(), 20)), left, tr2("Choose Icon"));
    painter.drawText(QRect(o + QPoint(410, 490), QSize(200, 20)), right, tr2("Images for preview:"));
    painter.drawText(QRect(o + QPoint(385, 520), QSize(200, 20)), right, tr2("Preview quality:"));
}

void CDBStructureDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
