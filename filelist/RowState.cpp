#include "filelist/RowState.h"

#include "common/MainPaths.h"

#include <QCoreApplication>
#include <QLocale>

namespace RowStates {

QString Text(const RowState& state)
{
    switch (state.kind) {
    case RowState::Kind::None: return {};
    case RowState::Kind::Waiting: return QCoreApplication::translate("RowState", "Waiting");
    case RowState::Kind::Converting:
        return QCoreApplication::translate("RowState", "Converting %1 %").arg(QLocale().toString(state.percent));
    case RowState::Kind::Converted:
        return state.output.isEmpty()
            ? QCoreApplication::translate("RowState", "Converted")
            : QCoreApplication::translate("RowState", "Converted: %1").arg(Main::GetFileNamePart(state.output));
    case RowState::Kind::Partial: return QCoreApplication::translate("RowState", "Converted in part");
    case RowState::Kind::Unreadable: return QCoreApplication::translate("RowState", "Could not be read");
    case RowState::Kind::Failed: return QCoreApplication::translate("RowState", "Failed");
    case RowState::Kind::Skipped: return QCoreApplication::translate("RowState", "Skipped");
    case RowState::Kind::Stopped: return QCoreApplication::translate("RowState", "Stopped");
    case RowState::Kind::Missing: return QCoreApplication::translate("RowState", "Missing");
    }
    return {};
}

QString ToolTip(const QString& source, const RowState& state)
{
    QStringList lines{source};
    if (!state.reason.isEmpty())
        lines << state.reason;
    if (!state.output.isEmpty())
        lines << QCoreApplication::translate("RowState", "MP4: %1").arg(state.output);
    return lines.join(u'\n');
}

} // namespace RowStates
