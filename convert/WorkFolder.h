#pragma once

#include <QString>

// The private work folder of the current user, <base>/clipwend-<uid>, where the bitrate probe
// keeps its report and an encode its error output. base is $TEMP, else $TMPDIR, else /tmp.
namespace WorkFolder {

QString Base();

// Creates the folder with mode 0700 when it is missing and returns its path. Fails (Failure)
// when the name is a symbolic link, not a folder, or owned by another user: another user could
// then read or replace what we write there.
QString Prepare();

} // namespace WorkFolder
