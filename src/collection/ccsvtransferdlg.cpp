/*
 * Lets the user pick a delimiter and a text encoding for a CSV export or import. The constructor
 * fills two combo boxes whose item data, not their shown text, is what codecName() and delimiter()
 * hand out. Ok sets accepted and closes the parent window, while Cancel closes it and leaves the
 * flag alone, so a caller has to check accepted before using the choice.
 */
#include "ccsvtransferdlg.h"

#include "cappsettings.h"
#include "ccsvformat.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

CCSVTransferDlg::CCSVTransferDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent, int mode)
    : QWidget(parent)
    , mode(mode)
    , dataFile(dataFile)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
{
    okButton = new QPushButton(tr2("Ok"), this);
    okButton->setGeometry(310, 90, 80, 20);
    cancelButton = new QPushButton(tr2("Cancel"), this);
    cancelButton->setGeometry(220, 90, 80, 20);
    connect(okButton, &QPushButton::clicked, this, &CCSVTransferDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CCSVTransferDlg::OnExit);

    delimiterLabel = new QLabel(tr2("Delimiter"), this);
    delimiterLabel->setGeometry(25, 15, 150, 22);
    encodingLabel = new QLabel(tr2("Encoding"), this);
    encodingLabel->setGeometry(25, 45, 150, 22);

    delimiterBox = new QComboBox(this);
    delimiterBox->setGeometry(130, 15, 250, 22);
    // Auto is offered for import alone, so index 0, selected below, means Auto when mode is 1 and
    // the comma otherwise.
    if (mode == 1)
        delimiterBox->addItem(tr2("Auto"), QStringLiteral("Auto"));
    delimiterBox->addItem(QStringLiteral(","), QStringLiteral(","));
    delimiterBox->addItem(QStringLiteral(";"), QStringLiteral(";"));
    // Shown text and data differ here: delimiter() returns a real tab character, not the word Tab.
    delimiterBox->addItem(QStringLiteral("Tab"), QStringLiteral("\t"));
    delimiterBox->setCurrentIndex(0);

    encodingBox = new QComboBox(this);
    encodingBox->setGeometry(130, 45, 250, 22);
    for (const QString &codec : CCsvFormat::encodingNames()) {
        // The prefix changes the shown text alone: Windows-1252 would appear as
        // ANSI(Windows-1252), while codecName() would still return Windows-1252.
        const QString shown = codec.startsWith(QLatin1String("Windows-"))
                                      ? QStringLiteral("ANSI(%1)").arg(codec)
                                      : codec;
        encodingBox->addItem(shown, codec);
    }
    encodingBox->setCurrentIndex(0);

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
        theme->applyStyle(delimiterLabel, CThemeResources::LabelRole);
        theme->applyStyle(encodingLabel, CThemeResources::LabelRole);
        theme->applyStyle(delimiterBox, 14);
        theme->applyStyle(encodingBox, 14);
    }
    const QSize size(400, 120);
    resize(size);
    // Title, fixed size and position belong to the hosting window, not to this widget, so they are
    // skipped when there is no parent.
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, mode == 1 ? tr2("Import") : tr2("Export"), size.width(),
                            size.height());
        centreWindowOver(window,
                         window->parentWidget() ? window->parentWidget()->window() : nullptr,
                         size);
    }
}

QString CCSVTransferDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

QString CCSVTransferDlg::codecName() const
{
    return encodingBox->currentData().toString();
}

QString CCSVTransferDlg::delimiter() const
{
    return delimiterBox->currentData().toString();
}

void CCSVTransferDlg::OnOk()
{
    // Set before closing, so that code run by the close already sees the choice as accepted.
    accepted = 1;
    if (parentWidget())
        parentWidget()->close();
}

void CCSVTransferDlg::OnExit()
{
    if (parentWidget())
        parentWidget()->close();
}

void CCSVTransferDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CCSVTransferDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
