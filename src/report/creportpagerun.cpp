#include "creportpagerun.h"

#include "creportpe.h"
#include "sreportitem.h"
#include "sreportpage.h"

namespace {

// What a repeat count of 0 (as long as items remain) stands for.
constexpr int unlimitedRepeats = 1000000;

} // namespace

CReportPageRun::CReportPageRun(CReportPE *report, const QList<int> &records)
    : report(report)
    , records(records)
{}

sReportPage *CReportPageRun::next()
{
    const int n = records.size();
    if (!report || !report->currentPage || stopped || n == 0)
        return nullptr;
    while (true) {
        if (pos >= n || group >= report->pageGroups.size())
            return nullptr;
        const QList<sReportPage *> &pages = report->pageGroups.at(group);
        if (page >= pages.size()) {
            ++group;
            page = 0;
            repetition = 0;
            continue;
        }
        sReportPage *current = pages.at(page);
        const int repeats = current->repeatCount > 0 ? current->repeatCount : unlimitedRepeats;
        if (repetition >= repeats) {
            ++page;
            repetition = 0;
            continue;
        }

        const int start = pos;
        current->recordIndex = records.at(pos);
        current->pageNumber = pageNo;
        current->bindRecord();
        if (sReportPage::consumesRecord(current))
            ++pos;

        // Blocks that show items take the next ones in ascending block order (equal orders
        // keep page order); the others are painted as they are.
        QList<sReportItem *> fill;
        for (sReportItem *item : qAsConst(current->items)) {
            sReportItem *content = item->content;
            if (!content || content->kind() != sReportItem::ITEM_BLOCK)
                continue;
            if (content->block && sReportPage::consumesRecord(content->block)) {
                int at = 0;
                while (at < fill.size() && fill.at(at)->blockOrder <= content->blockOrder)
                    ++at;
                fill.insert(at, content);
            } else {
                content->recordIndex = records.at(0);
                content->pageNumber = pageNo;
                content->index = 0;
            }
        }
        for (sReportItem *content : qAsConst(fill)) {
            content->pageNumber = pageNo;
            if (pos < n) {
                content->index = 0;
                content->recordIndex = records.at(pos);
                ++pos;
            } else {
                content->recordIndex = records.at(0);
                content->index = -1;
            }
        }

        ++pageNo;
        ++repetition;
        // A page that used no item is output once per pass: repeating it would never end.
        if (start == pos)
            repetition = repeats;
        return current;
    }
}
