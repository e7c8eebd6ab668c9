#include "clocationwidget.h"

#include "cappsettings.h"
#include "ceditmarker.h"
#include "clineedit.h"
#include "cthemeresources.h"
#include "curlopener.h"

#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

namespace {
QString &hostSetting()
{
    // SHELFKEEP_MAP_HOST overrides the service for a run.
    static QString host = qEnvironmentVariableIsSet("SHELFKEEP_MAP_HOST")
                                  ? qEnvironmentVariable("SHELFKEEP_MAP_HOST")
                                  : QStringLiteral("https://maps.google.com");
    return host;
}
} // namespace

CLocationWidget::CLocationWidget(bool *resetFlag, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , resetFlag(resetFlag ? resetFlag : &ownFlag)
{
    mapButton = new QPushButton(QStringLiteral("m"), this);
    mapButton->setToolTip(translate(translations, QStringLiteral("Show Map")));
    connect(mapButton, &QPushButton::clicked, this, &CLocationWidget::OnViewLocation);
    // Without the item editor's flag the boxes are plain line edits.
    firstEdit = new CLineEdit(resetFlag, this, nullptr);
    secondEdit = new CLineEdit(resetFlag, this, nullptr);
    connect(firstEdit, &CLineEdit::signalMouseClickEv, this, &CLocationWidget::slotEditedEvent);
    connect(secondEdit, &CLineEdit::signalMouseClickEv, this, &CLocationWidget::slotEditedEvent);
    if (settings && settings->theme) {
        settings->theme->applyStyle(mapButton, 1);
        settings->theme->applyStyle(firstEdit, 10);
        settings->theme->applyStyle(secondEdit, 10);
    }
}

QString CLocationWidget::mapHost()
{
    return hostSetting();
}

void CLocationWidget::setMapHost(const QString &host)
{
    hostSetting() = host;
}

QString CLocationWidget::mapUrl(double first, double second)
{
    return mapUrlText(QString::number(first, 'g', 6), QString::number(second, 'g', 6));
}

QString CLocationWidget::mapUrlText(const QString &first, const QString &second)
{
    // The texts are whatever the user typed: each is percent-encoded so that "&", "#" or a
    // blank cannot add parameters or cut the link.
    const QByteArray a = QUrl::toPercentEncoding(first.trimmed());
    const QByteArray b = QUrl::toPercentEncoding(second.trimmed());
    return mapHost() + QStringLiteral("/maps?f=q&q=") + QString::fromLatin1(a) + QLatin1Char(',')
           + QString::fromLatin1(b);
}

void CLocationWidget::OnViewLocation()
{
    CUrlOpener::open(QUrl(mapUrlText(firstEdit->text(), secondEdit->text()), QUrl::StrictMode));
}

void CLocationWidget::slotEditedEvent()
{
    if (!CEditMarker::isMarked(this))
        return;
    const QString v = CEditMarker::flag(resetFlag) ? CEditMarker::untouched() : CEditMarker::edited();
    CEditMarker::set(this, v);
    CEditMarker::set(firstEdit, v);
    CEditMarker::set(secondEdit, v);
}

void CLocationWidget::ready()
{
    // After a fill the field and both boxes are untouched again; the widget's own marker goes
    // with them so that the three never disagree.
    const bool marked = CEditMarker::isMarked(this);
    const QString v = marked ? CEditMarker::untouched() : QStringLiteral("false");
    if (marked)
        CEditMarker::set(this, v);
    CEditMarker::set(firstEdit, v);
    CEditMarker::set(secondEdit, v);
}

void CLocationWidget::resizeEvent(QResizeEvent *)
{
    const int a = (width() - 22) / 2;
    firstEdit->setGeometry(0, 0, a, height());
    secondEdit->setGeometry(a + 3, 0, a, height());
    mapButton->setGeometry(width() - 16, 0, 16, height());
}
