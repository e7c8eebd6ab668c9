#pragma once

#include "cdatafile.h"

// The values behind a batch edit. The editor is loaded with one merged record that holds, per
// field, the value all selected items share or a neutral value where they differ; after OK the
// fields the user touched are copied into every selected item.
class CBatchEdit
{
public:
    // Merges the values of `source` into `merged` (a record made by CDataFile::initRecord).
    // The first source is copied; each later one is compared with what was merged so far.
    // Picture fields and fields without an editor keep the fresh record's values.
    static void merge(const CDataFile *file,
                      CDataFile::slinedata *merged,
                      const CDataFile::slinedata *source,
                      bool first);
    // Copies every set (non-null) value of the edited batch record into `target`, except
    // pictures and fields without an editor; a Formula copies its expression only. True when
    // a value was copied.
    static bool apply(const CDataFile *file,
                      const CDataFile::slinedata *batch,
                      CDataFile::slinedata *target);

    // The neutral values where selected items differ.
    static constexpr int NeutralDate = CDataFile::packDate(2000, 1, 1);
    static constexpr int NeutralRating = 1;
};
