#pragma once

#include "TempTree.h"
#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "filelist/FileRows.h"
#include "filelist/FolderTreeAdd.h"

#include <QStringList>
#include <functional>

// The file list a folder add fills, and the rows it got from a tree of files made for a test.
namespace FolderAddRows {

// The file list as the folder add sees it, noting whether the window was busy at each row.
class RecordingRows final : public FileRows {
public:
    QStringList rows;
    QList<bool> busyAtAdd;
    const BusyPointer* window = nullptr;
    std::function<void()> onAdd;

    int rowCount() const override { return int(rows.size()); }
    QString rowText(int position) const override { return rows.value(position - 1); }
    void addRow(const QString& path) override
    {
        rows.append(path);
        busyAtAdd.append(window && window->isBusy());
        if (onAdd)
            onAdd();
    }
    bool contains(const QString& path) const override { return rows.contains(path); }
};

// The rows of a tree add, relative to the tree's root.
inline QStringList relativeRows(const TempTree& tree, const QStringList& rows)
{
    QStringList relative;
    for (const QString& row : rows)
        relative.append(row.startsWith(tree.root() + u'/') ? row.mid(tree.root().size() + 1) : row);
    return relative;
}

inline QStringList addTree(const TempTree& tree, const QString& folder, const QString& pattern, RecordingRows& rows)
{
    ReportingProcedure procedure(Procedure::AddFolder);
    FolderWalk::addFolderTreeFiles(folder, pattern, rows, procedure);
    return relativeRows(tree, rows.rows);
}

} // namespace FolderAddRows
