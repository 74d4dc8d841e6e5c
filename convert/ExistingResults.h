#pragma once

#include "convert/SourceResult.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <ctime>
#include <optional>

// Which MP4s already in place are which sources' complete results, for a run that leaves alone
// what an earlier run finished. A name proves nothing: cameras give every card an MVI_0001, and a
// file of that name may hold another card's clip, a copy cut short or overwritten, or the result
// of a source that has since been replaced. An MP4 of ours carries its source's modification time
// and the length the source declares, so those two, with a whole file whose media is there, are
// the proof.
namespace ExistingResults {

// What a source tells about itself, read once.
struct SourceFacts {
    bool readable = false;
    QString path;
    timespec modified{};
    std::optional<qint64> declaredUs; // the length the source declares; nothing for a file that is no AVI
    bool cutShort = false;            // the file holds less than it declares: its MP4 can only be partial
};

// What a file under an output name tells about itself, read once.
struct Mp4Facts {
    enum class State {
        Missing,    // nothing there
        Unreadable, // something there that this user cannot read (problem says why)
        NotWhole,   // a link, no regular file, an incomplete MP4, or one whose media is gone
        Whole,      // a complete MP4 whose media is there
    };
    State state = State::Missing;
    QString problem;
    timespec modified{};
    std::optional<qint64> durationUs;
};

SourceFacts readSource(const QString& path);
// Takes the end of the source's last picture for its length when frames dropped at recording end
// it before the declared length (the index proves it): true when that changed the length.
bool usePicturesEnd(SourceFacts& source);
Mp4Facts readMp4(const QString& path);

// How well an MP4 proves to be a source's own whole result: its modification time is the source's
// to the nanosecond (Exact) or within the 2 seconds a FAT file system keeps (Near), and it is as
// long as the source declares (the same allowance a new result has before it counts as partial).
// A source that declares no length (no AVI) has no MP4 proven its own.
enum class Match { None, Near, Exact };
Match matching(const SourceFacts& source, const Mp4Facts& mp4);

// For the sources of a run (by index) and the output path each wants by its naming rule, the MP4s
// already there under that path or its numbered forms (" (2)", " (3)", ...) that are proven to be
// one of these sources' own whole results, each given to the source it belongs to, exact matches
// before near ones and otherwise in list order: so a clip keeps its MP4 whichever card comes first.
QHash<int, QString> provenResults(const QStringList& sources, const QStringList& wanted);

// The output path each source gets: its proven MP4, else its wanted name numbered around the
// proven ones and those given before it in list order.
QStringList namesAround(const QStringList& wanted, const QHash<int, QString>& proven);

// What a run that leaves finished sources alone reports for a source instead of converting it:
// skipped when its own whole MP4 is proven, failed when a file it cannot read holds its output
// name (rather than converting it again on every run without a word); nothing to convert it.
std::optional<SourceResult> leftAlone(const QString& source, const QString& outputPath, bool proven);

// The reason a skipped source's line gives.
QString skippedReason();
// Why a source cannot be left alone or converted when an MP4 that cannot be read holds its name.
QString unreadableReason(const QString& outputPath, const QString& problem);

} // namespace ExistingResults
