#pragma once

#include "cdatafile.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The delimited text files that the CSV export writes and the CSV import reads: line 1 the
// field keys, line 2 the field titles, then one line per item; every cell quoted, inner quotes
// doubled, lines ended by CR LF, no byte-order mark. Numbers are written so that they read back
// to the same value; times keep their seconds; authors are written by their stored names.
class CCsvFormat
{
public:
    // One parsed line: its cells without the enclosing quotes, and the line of the file on
    // which it starts (counted from 1).
    struct Row
    {
        QStringList cells;
        int line = 0;
    };

    // The codec names of the options window, in its order ("UTF-8" first).
    static QStringList encodingNames();
    // The codec that writes a name of the list; "UTF-16" is written little-endian.
    static QByteArray writeCodecName(const QString &name);

    // A cell enclosed in double quotes with every inner double quote doubled.
    static QString quoteCell(const QString &text);
    // A number in the shortest form that reads back to the same value, "." as decimal point.
    static QString formatNumber(double number);
    // Reads what formatNumber writes, also with a "," as decimal point; false when the text is
    // not one number.
    static bool readNumber(const QString &text, double *number);
    // "HH:mm", or "HH:mm:ss" when the seconds are not 0, of a packed time value.
    static QString formatTime(int packed);
    // The cell text of one field of an item. `stars` writes a rating as U+2605 characters
    // (the grid commands), otherwise as "*".
    static QString cellText(const CDataFile &file,
                            const CDataFile::slinedata &item,
                            int field,
                            bool stars);
    // The file name of a picture of the image store ("img" + 8 hex digits + ".jpg").
    static QString imageFileName(int id);

    // Encodes text for a file in the named encoding, without byte-order mark.
    static QByteArray encode(const QString &text, const QString &codecName);
    // Decodes the bytes of a file. A byte-order mark selects the Unicode encoding it marks and
    // is dropped. False, with a message and the line (counted from 1) of the first fault where
    // it is known, when the bytes are not text in that encoding: bytes the codec cannot read,
    // control characters, or halves of UTF-16 surrogate pairs standing alone.
    static bool decode(const QByteArray &bytes,
                       const QString &codecName,
                       QString *text,
                       QString *error,
                       int *errorLine = nullptr);
    // The delimiter that the first line of the decoded text uses most (outside quotes): the
    // tab, the semicolon or the comma; ties go to the tab, then the semicolon.
    static QChar detectDelimiter(const QString &text);
    // Splits decoded text into rows: quoted cells may hold the delimiter, quotes (doubled) and
    // line breaks; blank lines are skipped; a last line without a line end still counts. When
    // the text ends inside a quoted cell, `unclosedQuoteLine` (when given) is the line on which
    // that cell opened, otherwise 0.
    static QList<Row> parse(const QString &text, QChar delimiter, int *unclosedQuoteLine = nullptr);
};
