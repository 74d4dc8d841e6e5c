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

// Opens a file inside the work folder for the converter's error stream: created or emptied,
// mode 0600, never through a symbolic link. Returns the descriptor (hold it in a UniqueFd); fails
// with the errno text.
int OpenForWriting(const QString& path);
// Opens a file inside the work folder for reading, never through a symbolic link.
int OpenForReading(const QString& path);

} // namespace WorkFolder
