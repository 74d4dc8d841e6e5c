/*
 * Turns a row's state into the list's short column text and its multi-line tool tip, both
 * translated under the "RowState" context.
 */
#include "filelist/RowState.h"

#include <QCoreApplication>
#include <QLocale>

namespace RowStates {
namespace {

// Everything after the last slash; with no slash lastIndexOf gives -1, so the whole path is
// returned: "/a/b/clip.mp4" gives "clip.mp4".
QString fileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

} // namespace

QString text(const RowState& state)
{
    switch (state.kind) {
    case RowState::Kind::None: return {};
    case RowState::Kind::Waiting: return QCoreApplication::translate("RowState", "Waiting");
    case RowState::Kind::Converting:
        // The percent is formatted for the locale, so 42 reads "Converting 42 %" in English.
        return QCoreApplication::translate("RowState", "Converting %1 %").arg(QLocale().toString(state.percent));
    // The MP4's name can be as long as the source's and would crowd the state out of its
    // column: it is in the tool tip.
    case RowState::Kind::Converted:
        if (state.sourceInTrash)
            return QCoreApplication::translate("RowState", "Converted: %1, AVI in the trash").arg(fileName(state.output));
        return QCoreApplication::translate("RowState", "Converted");
    case RowState::Kind::Partial: return QCoreApplication::translate("RowState", "Converted in part");
    case RowState::Kind::Unreadable: return QCoreApplication::translate("RowState", "Could not be read");
    case RowState::Kind::Failed: return QCoreApplication::translate("RowState", "Failed");
    case RowState::Kind::Skipped:
        // Like Converted, a skipped row whose source went to the trash names only the MP4's file
        // name.
        if (state.sourceInTrash)
            return QCoreApplication::translate("RowState", "Skipped: %1, AVI in the trash").arg(fileName(state.output));
        return QCoreApplication::translate("RowState", "Skipped");
    case RowState::Kind::Stopped: return QCoreApplication::translate("RowState", "Stopped");
    case RowState::Kind::Missing: return QCoreApplication::translate("RowState", "Missing");
    }
    // Reached only for a value outside the enumerators, which shows as empty like None.
    return {};
}

QString toolTip(const QString& source, const RowState& state)
{
    // The source always comes first; the reason and MP4 lines follow only when not empty, one per
    // line.
    QStringList lines{source};
    if (!state.reason.isEmpty())
        lines << state.reason;
    if (!state.output.isEmpty())
        lines << QCoreApplication::translate("RowState", "MP4: %1").arg(state.output);
    return lines.join(u'\n');
}

} // namespace RowStates
