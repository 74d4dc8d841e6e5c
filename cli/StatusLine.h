#pragma once

#include "convert/RunProgress.h"

#include <QList>
#include <QString>
#include <optional>

// The live status line `clipwend --convert` keeps rewriting on a terminal's standard error.
namespace StatusLine {

using RunningSource = RunProgress::RunningSource;
using Snapshot = RunProgress::Snapshot;

// "3/20 done | clip1.avi 45%, clip2.avi --% | 0:42 elapsed, 1:10 left", with "--:--" for an
// unknown estimate. It fits in width characters: long names are shortened in the middle, then
// running sources beyond the room are counted as "+N more" (or left out), then the times go, and
// at last the line is cut. Control characters in names show as "?", so the line stays one line.
QString text(const Snapshot& snapshot, int width);

} // namespace StatusLine
