#pragma once

#include "common/Expected.h"

#include <QString>

// The private work folder of the current user, where the bitrate probe keeps its report and an
// encode its error output and progress. Nobody else may read, replace or block it: another user
// who takes its usual name first only makes us use a folder of our own under another name.
namespace WorkFolder {

// Where the work folder goes: $XDG_RUNTIME_DIR when it is a folder of ours that only we may enter
// (the per-user runtime folder, private by definition), else $TMPDIR, else $TEMP, else /tmp.
// TEMP comes after TMPDIR, as it does for Linux programs; it is still honoured, so a script or a
// test can give Clipwend a folder of its own without touching what other programs use.
QString baseFolder();

// Returns the work folder, <base>/clipwend-<uid>, created with mode 0700 when missing and made
// private again when it is ours but open to others. When that name is taken by something that is
// not a folder of ours (another user's folder, a symbolic link, a file), a folder of our own,
// <base>/clipwend-<uid>-XXXXXX, is used instead: one made that way before when there is one, else
// a new one. Reports that gone processes of this machine left there are removed. Fails, naming
// the folder and the cause, only when no private folder can be had in base.
Expected<QString> prepare();

// Whether prepare() would have a folder, asked without making, changing or removing anything (for
// a dry run): fails as prepare() fails when the base cannot be opened, or when no folder of ours
// is there and none could be made in the base.
Expected<void> check();

} // namespace WorkFolder
