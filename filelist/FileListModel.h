#pragma once

#include "filelist/FileRows.h"
#include "filelist/RowState.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QTimer>
#include <vector>

// The rows of the file list. A row is its path text and the state the last run left it in; the
// order is the order of adding as changed by the user. Kept as plain lists so that very long
// lists stay cheap. Views see three columns: the file's name, its folder and its state.
//
// Appends are announced to views in batches: addRow only stores the path, and the rows added
// since the last announcement reach the views together when the event loop next runs, at most
// ten times a second (and always before any other change). A view lays out and repaints all its
// rows for an announcement, so a folder add of tens of thousands of files that yields every few
// milliseconds would otherwise spend its time repainting. Through FileRows every row is visible
// at once.
class FileListModel final : public QAbstractTableModel, public FileRows {
    Q_OBJECT
public:
    enum Column { NameColumn, FolderColumn, StateColumn, ColumnCount };

    explicit FileListModel(QObject* parent = nullptr);

    // FileRows
    int rowCount() const override { return int(m_paths.size()); }
    QString rowText(int position) const override;
    void addRow(const QString& path) override;
    bool contains(const QString& path) const override;

    // Puts another file in the row; the state was the old file's, so it goes.
    void setRowText(int position, const QString& text);
    // Exchanges two rows, states included.
    void swapRows(int first, int second);
    void removeRowAt(int position);
    // Removes the rows at the given positions, in any order; positions out of range are ignored.
    void removePositions(QList<int> positions);
    void clear();
    const QStringList& paths() const { return m_paths; }

    // A row's identity, which stays with the row however it moves and is never given again, so
    // that news about a file reaches the row holding it wherever the user dragged it. 0 for none.
    quint64 rowId(int position) const { return validPosition(position) ? m_ids[position - 1] : 0; }
    // Where the row with this identity is now; 0 once it has been removed.
    int positionOf(quint64 id) const;

    // A state change tells the views about the state cell alone, so a run may report progress
    // as often as it likes; a change of kind tells about the name cell too, whose accessible
    // text names the state.
    void setRowState(int position, const RowState& state);
    RowState rowState(int position) const;
    // True when the list has rows and every one is in state kind.
    bool everyRowIs(RowState::Kind kind) const;
    // Every row in state, told to the views at once (a run's start puts 10,000 rows in Waiting).
    void setEveryState(const RowState& state);

    // Tells the views about rows appended since the last time; cheap when there are none.
    void announcePendingRows();

    // QAbstractTableModel: what the views know, which lags behind addRow until announced.
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The paths or their order changed (not a state): told at once, for every row appended too.
    void pathsChanged();

private:
    bool validPosition(int position) const { return position >= 1 && position <= rowCount(); }
    QString cellText(int row, int column) const;
    void announceCell(int row, int column, const QList<int>& roles);
    void announceRow(int row);

    QStringList m_paths;
    std::vector<RowState> m_states;
    std::vector<quint64> m_ids;
    quint64 m_lastId = 0;
    // Identity to position, built when asked after rows were removed.
    mutable QHash<quint64, int> m_positions;
    mutable bool m_positionsStale = false;
    int m_announced = 0;
    QTimer m_announcement;
    QElapsedTimer m_sinceAnnouncement;
};
