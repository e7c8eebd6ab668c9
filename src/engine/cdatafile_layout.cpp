#include "cdatafile.h"

// Preview layouts in their text form. Stub bodies are replaced by the engine services work.

bool CDataFile::getLayouts(const CDataFile *, QList<layoutType> &result)
{
    result.clear();
    return false;
}

void CDataFile::setLayouts(CDataFile *collection, const QList<layoutType> &)
{
    collection->layoutTexts.clear();
}

void CDataFile::checkLayouts() { }

void CDataFile::makeDefaultLayout() { }

void CDataFile::convertLayouts(bool) { }
