#include "cdatafile.h"

// Display texts of values, dates and numbers. Stub bodies are replaced by the collection
// engine work.

QString CDataFile::getValueText(const QVector<void *> &, int, bool) const
{
    return QString();
}

QString CDataFile::formatPartialDate(int, int, int, const QString &)
{
    return QString();
}

double CDataFile::parseNumber(const QString &) const
{
    return 0.0;
}

QString CDataFile::decodeUnicodeEscapes(const QString &text)
{
    return text;
}

QString CDataFile::highlightText(const CDataFile *, const QString &html, const QColor &)
{
    return html;
}

QString CDataFile::highlightMatches(const QString &html, const QString &, const QColor &)
{
    return html;
}

QString CDataFile::makeHtmlText(const QString &text, int, const QColor &, const QFont &)
{
    return text;
}

QString CDataFile::uniqueFileName(const QString &basePath)
{
    return basePath;
}

void CDataFile::waitMs(int) { }
