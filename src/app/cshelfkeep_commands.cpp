#include "cshelfkeep.h"

// Commands whose work has not arrived yet are listed here by the name their controls are linked
// with: their ribbon controls, buttons and menu entries stay disabled (greyed) rather than being
// clicks that do nothing. Every command of the program has its work now, so the list is empty;
// a command added before its work lands goes in here.
const QStringList &CShelfkeep::commandsToCome()
{
    static const QStringList commands;
    return commands;
}
