#include "cdbcreatormanager.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QToolButton>

namespace {
const int ContentWidth = 604;
const int ContentHeight = 180;
} // namespace

// The open collection is not needed: the chooser's buttons hand over to the program's commands.
CDBCreatorManager::CDBCreatorManager(CDataFile *, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
{
    onlineButton = makeButton(0, "Browse On-line Templates", QStringLiteral("new-web.png"));
    standardButton = makeButton(1, "Generate standard Template", QStringLiteral("new-gen.png"));
    existingButton = makeButton(2, "Use existing DB as Template", QStringLiteral("new-db.png"));
    connect(onlineButton, &QToolButton::clicked, this, &CDBCreatorManager::OnLoadTemplate);
    connect(standardButton, &QToolButton::clicked, this, &CDBCreatorManager::OnNewDoc);
    connect(existingButton, &QToolButton::clicked, this, &CDBCreatorManager::slotOpenTemplate);
    setupWindow();
}

QString CDBCreatorManager::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

QToolButton *CDBCreatorManager::makeButton(int position, const char *text, const QString &icon)
{
    auto *button = new QToolButton(this);
    button->setGeometry(16 + 196 * position, 35, 180, 128);
    button->setText(tr2(text));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(64, 64));
    if (settings)
        button->setIcon(QIcon(settings->imagesFolder + icon));
    return button;
}

void CDBCreatorManager::setupWindow()
{
    if (settings && settings->theme) {
        settings->theme->applyStyle(this, CThemeResources::BodyRole);
        for (QToolButton *button : {onlineButton, standardButton, existingButton})
            settings->theme->applyStyle(button, CThemeResources::MainRole);
    }
    resize(ContentWidth, ContentHeight);
    QWidget *window = parentWidget();
    if (!window)
        return;
    setFixedDialogFrame(window, tr2("Create New"), ContentWidth, ContentHeight);
    centreWindowOver(window,
                     window->parentWidget() ? window->parentWidget()->window() : nullptr,
                     QSize(ContentWidth, ContentHeight));
}

void CDBCreatorManager::closeWindow()
{
    if (parentWidget())
        parentWidget()->close();
}

void CDBCreatorManager::OnLoadTemplate()
{
    closeWindow();
    emit loadTemplateRequested();
}

void CDBCreatorManager::OnNewDoc()
{
    closeWindow();
    emit newDocRequested(false);
}

bool CDBCreatorManager::readTemplate(const QString &path,
                                     QByteArray *data,
                                     TemplateImageFiles *images)
{
    data->clear();
    images->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    // The new collection starts as a copy of these bytes: they must load as a collection.
    if (!loadsAsCollection(bytes))
        return false;
    *data = bytes;

    const QDir folder(path.left(path.size() - 4));
    const QStringList names = folder.entryList({QStringLiteral("*.jpg")},
                                               QDir::Files | QDir::Hidden,
                                               QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        QFile picture(folder.filePath(name));
        if (!picture.open(QIODevice::ReadOnly))
            continue;
        images->append({name, picture.readAll()});
    }
    return true;
}

bool CDBCreatorManager::loadsAsCollection(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&buffer);
    CDataFile check(nullptr, nullptr);
    return check.load(stream, QString(), QString(), nullptr) == 0;
}

void CDBCreatorManager::slotOpenTemplate()
{
    QByteArray scratchData;
    TemplateImageFiles scratchImages;
    QByteArray *data = templateData ? templateData : &scratchData;
    TemplateImageFiles *images = templateImages ? templateImages : &scratchImages;
    data->clear();
    images->clear();

    const QString path = QFileDialog::getOpenFileName(this,
                                                      tr2("Add DataBase"),
                                                      settings ? settings->getDocsPath() : QString(),
                                                      tr2("Books Folio Shelfkeep Files")
                                                              + QStringLiteral("(*.zfk)"));
    if (path.size() <= 4)
        return;
    if (!readTemplate(path, data, images)) {
        // Nothing is created from a file that is no collection; another one can be chosen.
        CInfoDlgWin::message(tr2("Error"),
                             tr2("Can't open file!") + QStringLiteral("\r\n")
                                     + tr2("The file is damaged or is no collection file."),
                             settings,
                             this);
        return;
    }
    closeWindow();
    emit newDocRequested(true);
}

void CDBCreatorManager::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    CThemeResources::setCaptionFont(&painter);
    painter.drawText(QRect(16, 5, 300, 25),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     tr2("Choose Template for New Database:"));
}

void CDBCreatorManager::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
