#include "curlrecorder.h"

#include <QDesktopServices>

CUrlRecorder::CUrlRecorder(const QStringList &schemes, QObject *parent)
    : QObject(parent)
    , schemes(schemes)
{
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, this, "record");
}

CUrlRecorder::~CUrlRecorder()
{
    for (const QString &scheme : qAsConst(schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void CUrlRecorder::record(const QUrl &url)
{
    urls.append(url);
}
