#include "ctextdlg.h"

#include "cappsettings.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>

namespace {
const int kWidth = 350;
const int kHeight = 300;
} // namespace

CTextDlg::CTextDlg(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
{
    CThemeResources *theme = settings ? settings->theme : nullptr;

    okButton = new QPushButton(caption("Ok"), this);
    okButton->resize(80, 20);
    connect(okButton, &QPushButton::clicked, this, &CTextDlg::OnOk);
    cancelButton = new QPushButton(caption("Cancel"), this);
    cancelButton->resize(80, 20);
    connect(cancelButton, &QPushButton::clicked, this, &CTextDlg::OnCancel);

    familyBox = new QFontComboBox(this);
    familyBox->setGeometry(10, 15, 240, 25);
    familyBox->setFontFilters(QFontComboBox::ScalableFonts);
    familyBox->setCurrentFont(QFont(QStringLiteral("Times")));
    connect(familyBox, &QComboBox::textActivated, this, &CTextDlg::OnTextFamily);

    sizeBox = new QComboBox(this);
    sizeBox->setGeometry(260, 15, 80, 25);
    sizeBox->setEditable(true);
    for (int size : QFontDatabase::standardSizes())
        sizeBox->addItem(QString::number(size));
    connect(sizeBox, &QComboBox::textActivated, this, &CTextDlg::OnTextSize);

    sample = new QTextEdit(this);
    sample->setGeometry(10, 88, 330, 172);
    sample->setReadOnly(true);
    QTextCharFormat format = sample->currentCharFormat();
    format.setFontPointSize(16);
    sample->setCurrentCharFormat(format);

    boldButton = makeStyleButton(10, "Bold", CThemeResources::BoldIcon);
    connect(boldButton, &QToolButton::clicked, this, &CTextDlg::OnTextBold);
    italicButton = makeStyleButton(45, "Italic", CThemeResources::ItalicIcon);
    connect(italicButton, &QToolButton::clicked, this, &CTextDlg::OnTextItalic);
    underlineButton = makeStyleButton(80, "Underline", CThemeResources::UnderlineIcon);
    connect(underlineButton, &QToolButton::clicked, this, &CTextDlg::OnTextUnderline);

    sample->setFocus();

    if (theme) {
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
        theme->applyStyle(sample, CThemeResources::EditorBodyRole);
        theme->applyStyle(sizeBox, 14);
        theme->applyStyle(familyBox, 14);
        for (QToolButton *button : {boldButton, italicButton, underlineButton})
            theme->applyStyle(button, CThemeResources::MainRole);
    }

    QWidget *window = parentWidget();
    resize(kWidth, kHeight);
    if (!window)
        return;
    setFixedDialogFrame(window, caption("Style"), kWidth, kHeight);

    int x;
    int y;
    if (QWidget *caller = window->parentWidget()) {
        // Centred over the window that hosts the calling widget.
        const QWidget *host = caller->window();
        x = host->x() + (host->width() - kWidth) / 2;
        y = host->y() + (host->height() - kHeight) / 2;
    } else {
        const QRect desktop = QGuiApplication::primaryScreen()
                                      ? QGuiApplication::primaryScreen()->virtualGeometry()
                                      : QRect();
        x = (desktop.width() - kWidth) / 2;
        y = (desktop.height() - kHeight) / 2;
    }
    window->move(qMax(0, x), qMax(0, y));
}

QString CTextDlg::caption(const char *text) const
{
    return translate(settings ? settings->translations : nullptr, QString::fromUtf8(text));
}

QToolButton *CTextDlg::makeStyleButton(int x, const char *tip, int icon)
{
    auto *button = new QToolButton(this);
    button->setGeometry(x, 45, 30, 30);
    button->setToolTip(caption(tip));
    if (settings && settings->theme)
        button->setIcon(settings->theme->icons[icon]);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    return button;
}

void CTextDlg::selectSample()
{
    sample->selectAll();
}

void CTextDlg::setFont(QFont font)
{
    if (font.family().isEmpty()) {
        font = QFont(QStringLiteral("Arial"), 9);
    }
    chosenFont = font;

    selectSample();
    QFont shown = font;
    shown.setPointSize(14);
    sample->setFont(shown);

    const int familyIndex = familyBox->findText(QFontInfo(font).family(),
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
    familyBox->setCurrentIndex(familyIndex);

    const QString size = QString::number(font.pointSize());
    const int sizeIndex = sizeBox->findText(size, Qt::MatchExactly);
    if (sizeIndex >= 0)
        sizeBox->setCurrentIndex(sizeIndex);
    sizeBox->setEditText(size);

    boldButton->setChecked(font.weight() == QFont::Bold);
    italicButton->setChecked(font.italic());
    underlineButton->setChecked(font.underline());
}

void CTextDlg::setText(const QString &text)
{
    sampleText = text;
    sample->setPlainText(text);
}

void CTextDlg::OnTextFamily(const QString &family)
{
    selectSample();
    sample->setFontFamily(family);
    chosenFont.setFamily(family);
    sample->setFocus();
}

void CTextDlg::OnTextSize(const QString &)
{
    selectSample();
}

void CTextDlg::OnTextBold()
{
    selectSample();
    const bool on = boldButton->isChecked();
    sample->setFontWeight(on ? QFont::Bold : QFont::Normal);
    chosenFont.setBold(on);
}

void CTextDlg::OnTextItalic()
{
    selectSample();
    sample->setFontItalic(italicButton->isChecked());
    chosenFont.setItalic(italicButton->isChecked());
}

void CTextDlg::OnTextUnderline()
{
    selectSample();
    sample->setFontUnderline(underlineButton->isChecked());
    chosenFont.setUnderline(underlineButton->isChecked());
}

void CTextDlg::OnOk()
{
    bool ok = false;
    int size = sizeBox->currentText().toInt(&ok);
    if (!ok || size <= 0)
        size = 16;
    // Report files hold no larger text: a size beyond it is taken as the largest.
    chosenFont.setPointSize(qMin(size, maxPointSize));
    result = 0;
    if (parentWidget())
        parentWidget()->close();
}

void CTextDlg::OnCancel()
{
    result = -1;
    if (parentWidget())
        parentWidget()->close();
}

void CTextDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CTextDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    const int w = width();
    const int h = height();
    okButton->move(w / 2 - 90, h - 30);
    cancelButton->move(w / 2 + 10, h - 30);
    QWidget::resizeEvent(event);
}
