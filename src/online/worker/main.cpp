// The process in which the parser package's scripts run (see CScriptWorker).
#include "cscriptworker.h"

int main(int argc, char *argv[])
{
    return CScriptWorker::run(argc, argv);
}
