#pragma once

#include "common/Expected.h"

#include <QString>
#include <functional>

// Where results go and how much of the source bitrate they get. Every change is stored at once.
namespace OutputOptions {

// Both option keys, in this order, each with its own option's state.
// Both are stored even when the first cannot be; the first failure is given back.
Expected<void> saveOptionStates(bool option1Chosen, bool option2Chosen);
Expected<void> saveOutputFolderText(const QString& text);
Expected<void> saveQuality(int percent);

// Whether "Move converted AVI files to the trash" stays ticked as the user ticks or unticks it:
// the first tick ever asks once what it does and that only proven MP4s count, and No leaves the box
// unticked; a Yes is remembered, so later ticks ask nothing.
bool confirmTrashSource(bool ticked);
// That question.
QString trashSourceQuestion();

// The output folder browse button: opens the folder picker at "LastFolderDot" and hands the
// chosen folder, with one trailing "/", to setFolderText. Cancel changes nothing.
void browseForOutputFolder(const std::function<void(const QString&)>& setFolderText);

} // namespace OutputOptions
