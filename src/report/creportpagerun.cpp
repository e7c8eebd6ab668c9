#include "creportpagerun.h"

#include "creportpe.h"
#include "sreportpage.h"

CReportPageRun::CReportPageRun(CReportPE *report, const QList<int> &records)
    : report(report)
    , records(records)
{}

sReportPage *CReportPageRun::next()
{
    return nullptr;
}

bool CReportPageRun::advance()
{
    return false;
}
