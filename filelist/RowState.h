#pragma once

#include <QString>

// What the last run made of one row's file, shown beside it in the list. It lives with the row:
// it moves when the row moves and goes when the row goes.
struct RowState {
    enum class Kind { None, Waiting, Converting, Converted, Partial, Unreadable, Failed, Skipped, Stopped, Missing };
    Kind kind = Kind::None;
    // How far the conversion has come, 0 to 100; read only while Converting.
    int percent = 0;
    // The full path of the MP4 made from the file, empty when there is none.
    QString output;
    // Why the file came out as it did, in the user's words; empty when there is nothing to say.
    QString reason;
    // The source went to the desktop's trash once its MP4 was proven.
    bool sourceInTrash = false;

    friend bool operator==(const RowState&, const RowState&) = default;
};

namespace RowStates {

// The state as the list's state column shows it, in the user's language, in a word or two so that
// it fits its column ("Converted", "Converted in part"); empty for None. A source that went to
// the trash says so with its MP4's name: "Converted: clip.mp4, AVI in the trash".
QString text(const RowState& state);

// The row's tool tip: the source's full path, then the reason and the MP4's full path when known.
QString toolTip(const QString& source, const RowState& state);

} // namespace RowStates
