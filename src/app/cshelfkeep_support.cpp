/*
 * Runs the preferences window and refreshes the widgets that depend on it, and turns the help,
 * support, request and about commands into web pages, mail links and a picture box. The mail
 * subjects and the about text share one product line, while addresses come from CMakerAddresses
 * and links go out through CUrlOpener. The preferences command brackets its work with
 * suspendAutoSave and resumeAutoSave, so the two calls must stay paired.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccategorylist.h"
#include "ccrashreporter.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "cmakeraddresses.h"
#include "csettingsdlgwin.h"
#include "curlopener.h"

// The Preferences command and the help and support commands.

namespace {

// The product line of mail subjects and the about box.
QString productLine()
{
    return QStringLiteral("Tavrin Books Folio Shelfkeep PRO for Win");
}

} // namespace

void CShelfkeep::OnPreferences()
{
    // Autosave rests until the window is closed and the widgets are rebuilt. The old interval is
    // noted before the window opens, because the window is given the same settings object.
    suspendAutoSave();
    const int minutesBefore = settings->autoSaveMinutes;
    {
        CSettingsDlgWin window(settings, dataFile, this);
        window.exec();
    }
    // A new interval takes effect at once: the timer starts again when autosave resumes.
    if (autoSaveTimer && settings->autoSaveMinutes != minutesBefore)
        autoSaveTimer->stop();
    if (preview)
        preview->slotStatsRefresh();
    // The look, the scale or the language may have changed: the editor is made anew.
    rebuildItemEditor();
    applyInterfaceStyle();
    if (preview) {
        preview->fillTemplateMenu();
        preview->updateSize();
    }
    if (categoryList)
        categoryList->sizeUpdate();
    update();
    resumeAutoSave();
    fastEditCheck();
}

void CShelfkeep::OnManual()
{
    CUrlOpener::openWebPage(CMakerAddresses::manualPage());
}

void CShelfkeep::OnSupport()
{
    CUrlOpener::openMailLink(QStringLiteral("mailto:") + CMakerAddresses::supportAddress()
                             + QStringLiteral("?Subject=Support request for ") + productLine());
}

void CShelfkeep::OnRequest()
{
    OnRequest(false);
}

// With noBody the link ends after the subject. OnContact uses that form, the plain OnRequest adds
// a greeting as the body.
void CShelfkeep::OnRequest(bool noBody)
{
    QString link = QStringLiteral("mailto:") + CMakerAddresses::supportAddress()
                   + QStringLiteral("?Subject=New feature request for ") + productLine();
    if (!noBody)
        link += QStringLiteral("&body=Hello,\nI would like to request new features:");
    CUrlOpener::openMailLink(link);
}

void CShelfkeep::OnContact()
{
    OnRequest(true);
}

void CShelfkeep::OnAbout()
{
    const QString text = productLine() + QStringLiteral("\r\n")
                         + translate(langTable, QStringLiteral("Version")) + QLatin1Char(' ')
                         + CCrashReporter::versionText();
    const int answer = CInfoDlgWin::pictureBox(translate(langTable, QStringLiteral("About")),
                                               text,
                                               translate(langTable, QStringLiteral("Visit"))
                                                       + QStringLiteral(" Tavrin"),
                                               settings,
                                               settings->imagesFolder + QStringLiteral("logo.png"),
                                               this,
                                               QString());
    // The answer 0 leads on to the web site; another answer just closes the box.
    if (answer == 0)
        CUrlOpener::openWebPage(CMakerAddresses::webSite());
}

void CShelfkeep::OnLogo()
{
    OnAbout();
}
