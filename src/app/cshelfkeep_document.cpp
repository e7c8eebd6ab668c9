#include "cshelfkeep.h"

// The document commands (open, save, autosave, backups) go here. Until they arrive these
// bodies keep the program buildable and do nothing.

void CShelfkeep::suspendAutoSave()
{
    busy = true;
}

void CShelfkeep::resumeAutoSave()
{
    busy = false;
}

void CShelfkeep::loadDatabase(bool) { }
void CShelfkeep::saveDatabase(bool) { }
void CShelfkeep::OnSaveDoc() { }
void CShelfkeep::OnOpenDoc(bool) { }
void CShelfkeep::OnOpenDoc()
{
    OnOpenDoc(false);
}
bool CShelfkeep::selectFirsItem()
{
    return false;
}
void CShelfkeep::OnAutoSave() { }
void CShelfkeep::OnSaveAfterClosing() { }
void CShelfkeep::manualBackupNow() { }
void CShelfkeep::OnBackupManager() { }
