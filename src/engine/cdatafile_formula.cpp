#include "cdatafile.h"

// Formula fields. Stub bodies are replaced by the engine services work.

double CDataFile::evaluateFormula(
        const QVector<void *> &, const QString &, int, bool *notANumber, int)
{
    if (notANumber)
        *notANumber = true;
    return 0.0;
}

void CDataFile::recalcField(const QString &, const QString &) { }

void CDataFile::computeFormulaField(QVector<void *> &, int, int) { }

int CDataFile::updateFormulas(QVector<void *> &, int)
{
    return 0;
}
