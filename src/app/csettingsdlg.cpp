#include "csettingsdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const int ContentWidth = 333;
const int ContentHeight = 560;
const int AutoSaveMinutes[] = {1, 3, 5, 15, 30, 60, 120, 0};
const int BackupCounts[] = {10, 7, 5, 3, 2, 1, 0};
// Update-check codes of the entries "Everyday", "Once a week", "Once a month", "Don't check".
const int UpdateCodes[] = {1, 2, 3, 0};
const QString AskItemsKey = QStringLiteral("askDeleteItemDB");
const QString AskImageKey = QStringLiteral("askDeleteImage");
const QString SkipAsk = QStringLiteral("skip_ask");

// Control n of the column stands at -10 + n * 46.
int step(int n)
{
    return -10 + n * 46;
}

} // namespace

int CSettingsDlg::autoSaveIndex(int minutes)
{
    if (minutes == 0)
        return 7;
    if (minutes < 3)
        return 0;
    if (minutes < 5)
        return 1;
    if (minutes < 10)
        return 2;
    if (minutes < 20)
        return 3;
    if (minutes < 45)
        return 4;
    if (minutes < 90)
        return 5;
    return 6;
}

int CSettingsDlg::autoSaveMinutes(int index)
{
    return AutoSaveMinutes[qBound(0, index, 7)];
}

int CSettingsDlg::backupIndex(int count)
{
    switch (count) {
    case 0:
        return 6;
    case 1:
        return 5;
    case 2:
        return 4;
    case 3:
        return 3;
    default:
        break;
    }
    if (count < 6)
        return 2;
    if (count < 9)
        return 1;
    return 0;
}

int CSettingsDlg::backupCount(int index)
{
    return BackupCounts[qBound(0, index, 6)];
}

int CSettingsDlg::updateIndex(int code)
{
    switch (code) {
    case 0:
        return 3;
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

int CSettingsDlg::updateCode(int index)
{
    return UpdateCodes[qBound(0, index, 3)];
}

CSettingsDlg::CSettingsDlg(CAppSettings *settings, CDataFile *dataFile, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , dataFile(dataFile)
    , translations(settings ? settings->translations : nullptr)
{
    // Created in tab order.
    okButton = place(new QPushButton(tr2("Ok"), this), 0, 0, 80, 20, 23);
    cancelButton = place(new QPushButton(tr2("Cancel"), this), 0, 0, 80, 20, 24);
    autoSaveBox = place(new QComboBox(this), 16, step(1), 300, 22, 14);
    backupBox = place(new QComboBox(this), 16, step(2), 300, 22, 14);
    backupFolderEdit = place(new QLineEdit(this), 16, step(3), 250, 22, 10);
    geometryBox = place(new QCheckBox(tr2("Save Position"), this), 16, step(5), 300, 22, 18);
    updateBox = place(new QComboBox(this), 16, step(4), 300, 22, 14);
    languageBox = place(new QComboBox(this), 16, step(6), 300, 22, 14);
    browseButton = place(new QPushButton(QStringLiteral("..."), this), 276, step(3), 40, 20, 1);
    hidePathBox
            = place(new QCheckBox(tr2("Hide database path"), this), 16, step(7) - 15, 200, 22, 18);
    scaleBox = place(new QComboBox(this), 16, step(8) - 13, 300, 22, 14);
    copyFilesBox = place(new QComboBox(this), 16, step(9) - 13, 300, 22, 14);
    askItemsBox = place(new QCheckBox(tr2("Ask before deleting items"), this),
                        16,
                        step(9) + 20,
                        200,
                        22,
                        -1);
    askImageBox = place(new QCheckBox(tr2("Ask before deleting image"), this),
                        16,
                        step(10),
                        200,
                        22,
                        -1);

    const QString minutes = QStringLiteral(" ") + tr2("min");
    for (int i = 0; i < 7; ++i)
        autoSaveBox->addItem(QString::number(AutoSaveMinutes[i]) + minutes);
    autoSaveBox->addItem(tr2("AutoSave OFF"));
    for (int i = 0; i < 6; ++i)
        backupBox->addItem(QString::number(BackupCounts[i]));
    backupBox->addItem(tr2("Backup OFF"));
    updateBox->addItems(
            {tr2("Everyday"), tr2("Once a week"), tr2("Once a month"), tr2("Don't check")});
    scaleBox->addItem(tr2("Normal"), 1.0);
    scaleBox->addItem(tr2("Large"), 1.5);
    scaleBox->addItem(tr2("Big"), 2.0);
    copyFilesBox->addItems({tr2("Ask customer"), tr2("Copy"), tr2("Shortcut")});

    if (settings) {
        autoSaveBox->setCurrentIndex(autoSaveIndex(settings->autoSaveMinutes));
        backupBox->setCurrentIndex(backupIndex(settings->backupCount));
        backupFolderEdit->setText(settings->backupFolder);
        updateBox->setCurrentIndex(updateIndex(settings->updateCheckInterval));
        geometryBox->setChecked(settings->saveGeometry);
        languageBox->addItems(settings->languageNames);
        languageBox->setCurrentIndex(qMax(0, settings->languageNames.indexOf(settings->language)));
        hidePathBox->setChecked(settings->hideDatabasePath);
        int scale = 0;
        for (int i = 0; i < scaleBox->count(); ++i) {
            if (scaleBox->itemData(i).toDouble() == settings->uiScale) {
                scale = i;
                break;
            }
        }
        scaleBox->setCurrentIndex(scale);
        copyFilesBox->setCurrentIndex(settings->copyFilesMode < 3 ? settings->copyFilesMode : 0);
    }
    if (dataFile) {
        askItemsBox->setChecked(dataFile->options.value(AskItemsKey) != SkipAsk);
        askImageBox->setChecked(dataFile->options.value(AskImageKey) != SkipAsk);
    }

    connect(okButton, &QPushButton::clicked, this, &CSettingsDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CSettingsDlg::OnCancel);
    connect(browseButton, &QPushButton::clicked, this, &CSettingsDlg::OnBrowse);
    applyTheme();
    okButton->move(width() / 2 - 90, height() - 30);
    cancelButton->move(width() / 2 + 10, height() - 30);
}

QString CSettingsDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

template<class T>
T *CSettingsDlg::place(T *widget, int x, int y, int w, int h, int role)
{
    widget->setGeometry(x, y, w, h);
    if (role >= 0)
        widget->setProperty("themeRole", role);
    return widget;
}

void CSettingsDlg::applyTheme()
{
    if (settings && settings->theme) {
        settings->theme->applyStyle(this, CThemeResources::BodyRole);
        for (QWidget *child : findChildren<QWidget *>()) {
            const QVariant role = child->property("themeRole");
            if (role.isValid())
                settings->theme->applyStyle(child, role.toInt());
        }
    }
    resize(ContentWidth, ContentHeight);
    QWidget *window = parentWidget();
    if (!window)
        return;
    setFixedDialogFrame(window, tr2("Preferences"), ContentWidth, ContentHeight);
    const QWidget *owner = window->parentWidget();
    centreWindowOver(window, owner ? owner->window() : nullptr, QSize(ContentWidth, ContentHeight));
}

void CSettingsDlg::OnOk()
{
    if (settings) {
        settings->autoSaveMinutes = autoSaveMinutes(autoSaveBox->currentIndex());
        settings->backupCount = backupCount(backupBox->currentIndex());
        settings->updateCheckInterval = updateCode(updateBox->currentIndex());
        settings->saveGeometry = geometryBox->isChecked();
        settings->hideDatabasePath = hidePathBox->isChecked();
        settings->backupFolder = backupFolderEdit->text();
        if (settings->language.isEmpty())
            settings->language = QStringLiteral("English");
        // Without any language file there is nothing to choose, and nothing changes.
        if (languageBox->count() > 0) {
            if (languageBox->currentText() != settings->language)
                CInfoDlgWin::message(tr2("Information"),
                                     tr2("Please RESTART to change Language"),
                                     settings,
                                     this);
            settings->language = languageBox->currentText();
        }
        settings->uiScale = scaleBox->currentData().toDouble();
        settings->copyFilesMode = quint8(qMax(0, copyFilesBox->currentIndex()));
        settings->save();
    }
    if (dataFile) {
        dataFile->options.insert(AskItemsKey, askItemsBox->isChecked() ? QString() : SkipAsk);
        dataFile->options.insert(AskImageKey, askImageBox->isChecked() ? QString() : SkipAsk);
    }
    if (parentWidget())
        parentWidget()->close();
}

void CSettingsDlg::OnCancel()
{
    if (parentWidget())
        parentWidget()->close();
}

void CSettingsDlg::OnBrowse()
{
    const QString folder = chooseFolderWithSlash(this,
                                                 tr2("Backup folder"),
                                                 backupFolderEdit->text());
    if (!folder.isEmpty())
        backupFolderEdit->setText(folder);
}

void CSettingsDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    CThemeResources::setCaptionFont(&painter);
    static const char *const captions[] = {"Auto Save Timeout",
                                           "Backup's count",
                                           "Backup folder",
                                           "Check for Updates",
                                           "Save Window Geometry",
                                           "Language",
                                           "Scale Text",
                                           "Copy files inside DB"};
    static const int tops[] = {16, 62, 108, 154, 200, 246, 325, 371};
    for (int i = 0; i < 8; ++i)
        painter.drawText(QRect(16, tops[i], 300, 20),
                         Qt::AlignLeft | Qt::AlignBottom,
                         tr2(captions[i]));
}

void CSettingsDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
