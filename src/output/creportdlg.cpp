/*
 * Offers six report buttons and turns a click into a result code. Each button is wired to a slot
 * that hands its code and a modified flag to choose(), which stores them and closes the parent
 * window. The buttons are created without positions: resizeEvent() places them, while paintEvent()
 * draws the two row captions at fixed heights.
 */
#include "creportdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QPainter>
#include <QToolButton>

namespace {

// Three columns of 160 with gaps and margins of 16 give the width: 16 + 3 * 160 + 2 * 16 + 16 =
// 544.
const int windowWidth = 544;
const int windowHeight = 342;

} // namespace

CReportDlg::CReportDlg(CDataFile *collection, CAppSettings *settings, QWidget *window)
    : QWidget(window)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , collection(collection)
{
    const QString images = settings ? settings->imagesFolder : QString();
    // The icon name is appended straight to the folder, so imagesFolder has to end with a
    // separator.
    auto makeButton = [this, &images](const QString &text, const char *icon, void (CReportDlg::*slot)()) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->resize(160, 128);
        connect(button, &QToolButton::clicked, this, slot);
        button->setIcon(QIcon(QPixmap(images + QLatin1String(icon))));
        button->setIconSize(QSize(64, 64));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return button;
    };
    // Qt breaks a button text at a line feed only; a carriage return would show as a glyph.
    const QString lineBreak = QStringLiteral("\n");
    advancedButton = makeButton(caption("Advanced Report"), "rep-adv.png", &CReportDlg::OnAdvReport);
    checklistButton = makeButton(caption("Checklist Wizard"), "rep-wiz-list.png", &CReportDlg::OnContentList);
    cardsButton = makeButton(caption("Cards Wizard"), "rep-wiz-card.png", &CReportDlg::OnCards);
    pdfListButton = makeButton(caption("PDF List Report"), "rep-pdf.png", &CReportDlg::OnPDF);
    fullReportButton = makeButton(caption("Full report") + lineBreak + caption("for all visible items"),
                                  "rep-pdf-full.png", &CReportDlg::OnFullReport);
    htmlButton = makeButton(caption("HTML Report") + lineBreak + caption("browsable collection"),
                            "rep-html.png", &CReportDlg::OnHTML);

    if (settings && settings->theme) {
        settings->theme->applyStyle(this, CThemeResources::BodyRole);
        for (QToolButton *button : {advancedButton, checklistButton, cardsButton, pdfListButton,
                                    fullReportButton, htmlButton})
            settings->theme->applyStyle(button, CThemeResources::MainRole);
    }
    // The buttons must exist by now: resizeEvent() moves them without checking the pointers.
    resize(windowWidth, windowHeight);
    if (window) {
        setFixedDialogFrame(window, caption("Report manager"), windowWidth, windowHeight);
        const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        centreWindowOver(window, over, QSize(windowWidth, windowHeight));
    }
}

QString CReportDlg::caption(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

void CReportDlg::choose(int code, bool markModified)
{
    // The code is stored before the close, so it is in place once the window is gone. Without a
    // parent widget the code is kept and nothing closes.
    resultCode = code;
    if (markModified && collection)
        collection->modified = true;
    if (parentWidget())
        parentWidget()->close();
}

void CReportDlg::OnExit()
{
    // resultCode is left alone, so it stays RESULT_NONE when no button was pressed.
    if (parentWidget())
        parentWidget()->close();
}

void CReportDlg::OnPDF() { choose(RESULT_PDF_LIST, false); }
void CReportDlg::OnHTML() { choose(RESULT_HTML, false); }
// The collection is marked as the button is pressed, before the chosen output has run.
void CReportDlg::OnAdvReport() { choose(RESULT_ADVANCED, true); }
void CReportDlg::OnFullReport() { choose(RESULT_FULL_PDF, false); }
void CReportDlg::OnContentList() { choose(RESULT_CHECKLIST, true); }
void CReportDlg::OnCards() { choose(RESULT_CARDS, true); }

void CReportDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    CThemeResources::setCaptionFont(&painter);
    painter.drawText(QRect(16, 5, 300, 25), Qt::AlignLeft | Qt::AlignVCenter, caption("Advanced Reporting Tools"));
    painter.drawText(QRect(16, 168, 300, 25), Qt::AlignLeft | Qt::AlignVCenter, caption("Basic Reporting Tools"));
}

void CReportDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    // Offsets count from the bottom edge: at the full height of 342 the rows start at 32 and 199,
    // just below the captions, which end at 30 and 193.
    const int h = height();
    advancedButton->move(16, h - 310);
    checklistButton->move(192, h - 310);
    cardsButton->move(368, h - 310);
    pdfListButton->move(16, h - 143);
    fullReportButton->move(192, h - 143);
    htmlButton->move(368, h - 143);
}
