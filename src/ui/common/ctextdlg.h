#pragma once

#include <QFont>
#include <QWidget>

class CAppSettings;
class QComboBox;
class QFontComboBox;
class QPushButton;
class QTextEdit;
class QToolButton;

// Content of the font chooser: family, size, bold, italic and underline for a text style,
// shown on a sample. result is 0 after Ok and -1 otherwise.
class CTextDlg : public QWidget
{
    Q_OBJECT
public:
    // The largest size that can be typed.
    static constexpr int maxPointSize = 1638;
    CTextDlg(CAppSettings *settings, QWidget *parent);

    void setFont(QFont font);
    void setText(const QString &text);
    QFont font() const { return chosenFont; }

    QPushButton *okButton;
    QPushButton *cancelButton;
    CAppSettings *settings;
    QFontComboBox *familyBox;
    QComboBox *sizeBox;
    QTextEdit *sample;
    QString sampleText;
    QFont chosenFont;
    int result = -1;
    QToolButton *boldButton;
    QToolButton *italicButton;
    QToolButton *underlineButton;

public slots:
    void OnTextFamily(const QString &family);
    void OnTextSize(const QString &size);
    void OnTextBold();
    void OnTextItalic();
    void OnTextUnderline();
    void OnOk();
    void OnCancel();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString caption(const char *text) const;
    QToolButton *makeStyleButton(int x, const char *tip, int icon);
    void selectSample();
};
