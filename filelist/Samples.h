#pragma once

#include "common/Expected.h"

#include <QString>

class FileRows;

// The sample files that ship in Samples/ beside the executable. They are used where they lie;
// the "Snapshot" setting keeps their paths, scrambled, as recorded at the first start.
namespace Samples {

// The scrambling key: the "SnapshotKey" setting, "marigold" when it is not set.
QString scramblingKey();

// Lists Samples/ of the installation folder and stores the paths, joined by "|" and scrambled,
// in "Snapshot". No handler of its own: failures reach the caller.
Expected<void> recordSampleFiles();
Expected<void> recordSampleFilesFrom(const QString& installFolder);

// Adds every recorded sample that still exists and is not listed yet, then asks whether to open
// the installation folder's Samples/ in the file manager, every time. No handler of its own.
Expected<void> loadSampleFiles(FileRows& rows);

// "Load Sample/Example Files": loadSampleFiles reported as that button's single step.
void loadSampleFilesReporting(FileRows& rows);

} // namespace Samples
