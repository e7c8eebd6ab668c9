#pragma once

#include "cdatafile.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Writes an edited copy of a template back into its collection: fields are matched by key,
// new fields get a default value in every item, values of fields whose type changed are
// converted, and fields that are gone are dropped from every item and the default record.
class CTemplateApply
{
public:
    // What a conversion could not keep whole, one line per field, for the user.
    struct Outcome
    {
        QStringList notes;
        int convertedFields = 0;
        int addedFields = 0;
        int removedFields = 0;
    };

    // Applies `working` fields and `pages` to `file`.
    static Outcome apply(CDataFile *file,
                         const QVector<CDataFile::sfielddata> &working,
                         const QVector<CDataFile::spage> &pages);

    // A new value of `newType` made from `oldValue` of field `oldField` (the field as the
    // collection held it). `clamped` is set when a number had to be cut to the new type's range.
    static void *convertValue(const CDataFile &file,
                              const void *oldValue,
                              const CDataFile::sfielddata &oldField,
                              int newType,
                              bool *clamped);

    // The text of a value as a conversion to a text type keeps it.
    static QString textOf(const CDataFile &file,
                          const void *value,
                          const CDataFile::sfielddata &field,
                          double *number,
                          bool *hasNumber);

    // A number written so that reading it back gives the same number.
    static QString exactNumber(double number);
    // A date (year << 16 | month << 8 | day, 0 for a missing part) in the collection's date
    // form; the missing parts show as "-". Empty for no date at all.
    static QString dateText(int packed, const QString &dateFormat);
    // Reads a date text in the collection's form (missing parts "-"), "dd.MM.yyyy" or a year
    // of four digits; 0 when it reads as none of them.
    static int readDate(const QString &text, const QString &dateFormat);
    // "HH:mm", with ":ss" added when the seconds are not 0; empty for an impossible time.
    static QString timeText(int packed);
    // Reads "HH:mm" or "HH:mm:ss"; 0 when it reads as neither.
    static int readTime(const QString &text);
};
