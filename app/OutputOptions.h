#pragma once

#include <QString>
#include <functional>

// Where results go and how much of the source bitrate they get. Every change is stored at once.
namespace OutputOptions {

// Both option keys, in this order, each with its own option's state.
void saveOptionStates(bool option1Chosen, bool option2Chosen);
void saveOutputFolderText(const QString& text);
void saveQuality(int percent);

// The output folder browse button: opens the folder picker at "LastFolderDot" and hands the
// chosen folder, with one trailing "/", to setFolderText. Cancel changes nothing.
void browseForOutputFolder(const std::function<void(const QString&)>& setFolderText);

} // namespace OutputOptions
