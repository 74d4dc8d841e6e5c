/*
 * Collects the list's distinct files when a run starts and, for each file, the identities of all
 * rows that hold it.
 */
#include "filelist/RunRows.h"

#include "filelist/FileListModel.h"

RunRows::RunRows(const FileListModel& list)
{
    for (int position = 1; position <= list.rowCount(); ++position) {
        const QString path = list.rowText(position);
        addRow(path);
        // Rows A, B, A give files [A, B] with row identities [[id1, id3], [id2]].
        m_rows[m_fileOf.value(path)].append(list.rowId(position));
    }
}

void RunRows::addRow(const QString& path)
{
    if (m_fileOf.contains(path))
        return;
    m_fileOf.insert(path, int(m_files.size()));
    m_files.append(path);
    m_rows.append(QList<quint64>());
}

void RunRows::showState(FileListModel& list, int position, const RowState& state) const
{
    if (position < 1 || position > rowCount())
        return;
    // positionOf maps each identity to where that row stands now.
    for (const quint64 id : m_rows.at(position - 1))
        list.setRowState(list.positionOf(id), state);
}
