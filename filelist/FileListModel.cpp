/*
 * Holds the file list as three vectors indexed by row (paths, states, identities) and serves them
 * to Qt views as a table. Public positions count from 1; model rows count from 0. Appended rows
 * reach the views' count (m_announced) only when announcePendingRows runs. It runs either from the
 * single-shot timer that addRow arms, or at the start of each edit to existing rows. A change is
 * therefore never reported against rows the views were not told about. The hash from identity to
 * position is updated in place while it is valid, and rebuilt on demand after removals.
 */
#include "filelist/FileListModel.h"

#include <algorithm>

namespace {

constexpr qint64 kAnnouncementIntervalMs = 100;

// lastIndexOf gives -1 when there is no slash, so the whole text becomes the name.
QStringView namePart(QStringView path) { return path.sliced(path.lastIndexOf(u'/') + 1); }

// The folder without its closing separator, except for the root, which is nothing but one.
QStringView folderPart(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Example: "/a/b.avi" has its slash at 2 and gives "/a". "/b.avi" has it at 0, and max(0, 1)
    // keeps "/". "b.avi" has none and gives an empty folder.
    return slash < 0 ? QStringView() : path.first(std::max<qsizetype>(slash, 1));
}

} // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_announcement.setSingleShot(true);
    connect(&m_announcement, &QTimer::timeout, this, &FileListModel::announcePendingRows);
}

QString FileListModel::rowText(int position) const { return validPosition(position) ? m_paths.at(position - 1) : QString(); }

void FileListModel::addRow(const QString& path)
{
    m_paths.append(path);
    m_states.emplace_back();
    m_ids.push_back(++m_lastId);
    // rowCount() already includes the new row, so it is the row's 1-based position. When the hash
    // is stale, positionOf rebuilds it anyway.
    if (!m_positionsStale)
        m_positions.insert(m_lastId, rowCount());
    Q_EMIT pathsChanged();
    // An armed timer will announce this row along with the others pending.
    if (m_announcement.isActive())
        return;
    // Example: with the last announcement 30 ms ago the timer waits 70 ms. With none yet, or one
    // 100 ms or more ago, it waits 0 ms and fires on the next event-loop pass.
    const qint64 since = m_sinceAnnouncement.isValid() ? m_sinceAnnouncement.elapsed() : kAnnouncementIntervalMs;
    m_announcement.start(int(std::max<qint64>(0, kAnnouncementIntervalMs - since)));
}

void FileListModel::announcePendingRows()
{
    // Other methods call this directly, so the armed timer is stopped to keep it from firing again
    // for rows already announced.
    m_announcement.stop();
    const int total = rowCount();
    if (m_announced >= total)
        return;
    beginInsertRows({}, m_announced, total - 1);
    m_announced = total;
    endInsertRows();
    // Marks the time that addRow measures its 100 ms spacing from.
    m_sinceAnnouncement.start();
}

int FileListModel::positionOf(quint64 id) const
{
    // After removals every later position has shifted, so the whole map is rebuilt from the
    // identity order.
    if (m_positionsStale) {
        m_positions.clear();
        m_positions.reserve(qsizetype(m_ids.size()));
        for (size_t row = 0; row < m_ids.size(); ++row)
            m_positions.insert(m_ids[row], int(row) + 1);
        m_positionsStale = false;
    }
    // An identity not in the map, whether removed or 0, gives 0.
    return m_positions.value(id, 0);
}

bool FileListModel::contains(const QString& path) const { return m_paths.contains(path, Qt::CaseSensitive); }

void FileListModel::setRowText(int position, const QString& text)
{
    // Announcing first makes the row being changed one the views know, so announceRow addresses a
    // valid index.
    announcePendingRows();
    if (!validPosition(position))
        return;
    m_paths[position - 1] = text;
    m_states[position - 1] = RowState();
    // Another file: news about the old one must not reach this row.
    m_positions.remove(m_ids[position - 1]);
    m_ids[position - 1] = ++m_lastId;
    if (!m_positionsStale)
        m_positions.insert(m_lastId, position);
    announceRow(position - 1);
    Q_EMIT pathsChanged();
}

void FileListModel::swapRows(int first, int second)
{
    announcePendingRows();
    if (!validPosition(first) || !validPosition(second) || first == second)
        return;
    m_paths.swapItemsAt(first - 1, second - 1);
    std::swap(m_states[first - 1], m_states[second - 1]);
    std::swap(m_ids[first - 1], m_ids[second - 1]);
    // The two identities trade places, and their hash entries are overwritten with the new
    // positions.
    if (!m_positionsStale) {
        m_positions.insert(m_ids[first - 1], first);
        m_positions.insert(m_ids[second - 1], second);
    }
    announceRow(first - 1);
    announceRow(second - 1);
    Q_EMIT pathsChanged();
}

void FileListModel::removeRowAt(int position)
{
    announcePendingRows();
    if (!validPosition(position))
        return;
    beginRemoveRows({}, position - 1, position - 1);
    m_paths.removeAt(position - 1);
    m_states.erase(m_states.begin() + (position - 1));
    m_ids.erase(m_ids.begin() + (position - 1));
    // Every later row's position moves down by one, so the hash is marked stale rather than fixed
    // up row by row.
    m_positionsStale = true;
    // Everything pending was announced on entry, so the views' count is exactly the rows left. It
    // is set before endRemoveRows so the views read the new count.
    m_announced = rowCount();
    endRemoveRows();
    Q_EMIT pathsChanged();
}

void FileListModel::removePositions(QList<int> positions)
{
    // From the last, so the positions still to go stay where they were.
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    // Removing duplicates matters. Example: {3, 3} would otherwise remove row 3, then the row that
    // moved up into 3.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (int position : positions)
        removeRowAt(position);
}

void FileListModel::clear()
{
    beginResetModel();
    m_paths.clear();
    m_states.clear();
    m_ids.clear();
    // m_lastId is kept, so identities from before the clear are never handed out again.
    m_positions.clear();
    m_positionsStale = false;
    m_announced = 0;
    endResetModel();
    Q_EMIT pathsChanged();
}

void FileListModel::setRowState(int position, const RowState& state)
{
    if (!validPosition(position))
        return;
    RowState& current = m_states[position - 1];
    if (current == state)
        return;
    const bool kindChanged = current.kind != state.kind;
    current = state;
    if (position > m_announced)
        return; // the row's announcement shows it
    // Only the state cell changes for a state of the same kind, so views repaint one cell per
    // progress report.
    announceCell(position - 1, StateColumn, {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole});
    if (kindChanged)
        announceCell(position - 1, NameColumn, {Qt::AccessibleTextRole, Qt::ToolTipRole});
}

RowState FileListModel::rowState(int position) const { return validPosition(position) ? m_states[position - 1] : RowState(); }

void FileListModel::setEveryState(const RowState& state)
{
    // Nothing is emitted when every row already has this state, and an empty list also emits
    // nothing.
    const bool anyChange = std::any_of(m_states.begin(), m_states.end(), [&](const RowState& s) { return s != state; });
    if (!anyChange)
        return;
    std::fill(m_states.begin(), m_states.end(), state);
    // One announcement for the whole list: a view sizes its columns once, not once a row.
    if (m_announced > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_announced - 1, ColumnCount - 1));
}

bool FileListModel::everyRowIs(RowState::Kind kind) const
{
    // An empty list gives false, which all_of alone would not.
    return !m_states.empty()
        && std::all_of(m_states.begin(), m_states.end(), [&](const RowState& state) { return state.kind == kind; });
}

void FileListModel::announceCell(int row, int column, const QList<int>& roles)
{
    const QModelIndex cell = index(row, column);
    Q_EMIT dataChanged(cell, cell, roles);
}

void FileListModel::announceRow(int row) { Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1)); }

// Views see only announced rows, while rowCount() with no argument counts every stored row.
int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_announced; }

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString FileListModel::cellText(int row, int column) const
{
    switch (column) {
    case NameColumn: return namePart(m_paths.at(row)).toString();
    case FolderColumn: return folderPart(m_paths.at(row)).toString();
    case StateColumn: return RowStates::text(m_states[row]);
    default: return {};
    }
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // Rows that are stored but not yet announced answer nothing.
    if (!index.isValid() || index.row() >= m_announced)
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: return cellText(row, index.column());
    case Qt::ToolTipRole: return RowStates::toolTip(m_paths.at(row), m_states[row]);
    case Qt::AccessibleTextRole: {
        // A screen reader on the row hears which file it is and how it fared.
        const QString text = cellText(row, index.column());
        const QString state = RowStates::text(m_states[row]);
        // Example: on the name column, name "a.avi" with state text "x" reads "a.avi, x". Other
        // columns, and a row with empty state text, read their own text alone.
        return index.column() == NameColumn && !state.isEmpty() ? text + QStringLiteral(", ") + state : text;
    }
    default: return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("AVI File(s)");
    case FolderColumn: return tr("Folder");
    case StateColumn: return tr("State");
    default: return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
