#pragma once

#include <QList>

class CReportPE;
struct sReportPage;

// Walks a report's pages for output as printing does: group by group, page by page, each
// page repeated up to its repeat count (0: while items remain), binding the next item of the
// output list into the page and the following ones into its blocks (ascending block order).
// A page that uses up no item is output once per pass, so output always ends.
class CReportPageRun
{
public:
    // records: positions in the collection's item list, in output order. The document must
    // outlive the run.
    CReportPageRun(CReportPE *report, const QList<int> &records);

    // Binds the next output page and returns it (ready for sReportPage::render), or null
    // when output is over: no current page, no items, the items or the pages ran out, or
    // stop() was called.
    sReportPage *next();
    // Ends the run after the page returned last.
    void stop() { stopped = true; }
    // The number of the page returned last (from 1), and the next unused position in the
    // output list.
    int pageNumber() const { return pageNo - 1; }
    int position() const { return pos; }

private:

    CReportPE *report;
    QList<int> records;
    int group = 0;
    int page = 0;
    int repetition = 0;
    int pos = 0;
    int pageNo = 1;
    bool stopped = false;
};
