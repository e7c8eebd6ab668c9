#pragma once

#include "cappsettings.h"
#include "cprogressdialog.h"
#include "cthemeresources.h"

#include <QApplication>
#include <QWidget>

#include <memory>

// A settings object with the real theme, built on the pictures staged beside the test.
inline std::unique_ptr<CAppSettings> makeEditorSettings()
{
    static const bool installed = [] {
        CThemeResources::install();
        CProgressDialog::install();
        return true;
    }();
    Q_UNUSED(installed);
    return std::unique_ptr<CAppSettings>(new CAppSettings);
}

// A top-level stand-in for an editor page: the dialog body behind a transparent page, as the
// item editor shows its fields.
class EditorStage : public QWidget
{
public:
    explicit EditorStage(CAppSettings *settings, const QSize &size = QSize(640, 480))
    {
        resize(size);
        if (settings && settings->theme)
            settings->theme->applyStyle(this, CThemeResources::BodyRole);
        page = new QWidget(this);
        page->setGeometry(0, 0, size.width(), size.height());
        page->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
    }

    QWidget *page;
};
