#pragma once

#include <QString>

// The user's private runtime folder, where the instance lock and the hand-over socket live.
// It is XDG_RUNTIME_DIR when that names a folder of this user that nobody else may enter;
// otherwise a folder of this user's own below the temporary folder, made with mode 0700.
// Either one is checked: a real folder (not a link) owned by this user, with no access for
// group or others.
namespace CRuntimeFolder {

// Empty when no such folder can be had: the program then runs without hand-over and without
// the single-instance test.
QString path();

// True when `folder` is a real folder owned by this user that only this user may enter.
// A folder of this user with wider access is narrowed to 0700 first when `narrow` is set.
bool isPrivate(const QString &folder, bool narrow = false);

} // namespace CRuntimeFolder
