#pragma once

#include "filelist/FileRows.h"
#include "filelist/RowState.h"

#include <QHash>
#include <QList>
#include <QStringList>

class FileListModel;

// The list as a run takes it when it starts: each file once, in the order of its first row, as the
// command line takes a file named twice. A file listed twice is converted once, under one name,
// and counted once; every row that holds it shows how it fared. The rows are followed by
// identity, so a row the user drags elsewhere during the run still hears about its file, and a
// row added meanwhile hears nothing.
class RunRows final : public FileRows {
public:
    explicit RunRows(const FileListModel& list);

    // FileRows, for the run: positions count the run's files from 1.
    int rowCount() const override { return int(m_files.size()); }
    QString rowText(int position) const override { return m_files.value(position - 1); }
    // A file given once more is taken once.
    void addRow(const QString& path) override;
    bool contains(const QString& path) const override { return m_fileOf.contains(path); }

    // Puts state in every row that holds the run's file at position, wherever the row is now.
    void showState(FileListModel& list, int position, const RowState& state) const;

private:
    QStringList m_files;
    QHash<QString, int> m_fileOf; // path to its index in m_files
    QList<QList<quint64>> m_rows; // the identities of each file's rows
};
