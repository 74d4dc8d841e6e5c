#pragma once

#include "convert/ListSummary.h"

#include <QString>

// What the command line says of the MP4s' size and the free space where they go, in English like
// the rest of its messages, sizes as "4.2 GB" (powers of 1000).
namespace SpaceReport {

// The estimate and the free space of each file system: "the MP4 files need about 4.2 GB; 118 GB
// free in /media/x".
QString sizesSentence(const ListSummary& summary);
// The warning when they do not fit: "the MP4 files need about 4.2 GB, but /media/x has 1.1 GB
// free", or each short file system with its need when there are several; empty when they fit or
// nothing is known.
QString shortageSentence(const ListSummary& summary);

} // namespace SpaceReport
