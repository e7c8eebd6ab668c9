// The central widget's side of the statistics page: what the panel is told after a
// collection is loaded and after its data change.
#include "cshelfkeep.h"

#include "citempreview.h"
#include "cstats.h"

void CShelfkeep::statsAfterLoad()
{
    if (!preview || !preview->stats)
        return;
    CStats *stats = preview->stats;
    stats->loadSettings();
    stats->calc.busy = false;
    stats->clearCache(false);
    stats->recalc();
}

void CShelfkeep::statsDataChanged()
{
    if (!preview || !preview->stats)
        return;
    CStats *stats = preview->stats;
    stats->loadSettings();
    stats->clearCache(false);
    stats->recalc();
}
