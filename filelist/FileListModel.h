#pragma once

#include "filelist/FileRows.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

// The rows of the file list. A row is its path text and nothing else; the order is the order of
// adding as changed by the user. Kept as a plain string list so that very long lists stay cheap.
//
// Appends are announced to views in batches: AddFileRow only stores the path, and the rows added
// since the last announcement reach the views together when the event loop next runs, at most
// ten times a second (and always before any other change). A view lays out and repaints all its
// rows for an announcement, so a folder add of tens of thousands of files that yields every few
// milliseconds would otherwise spend its time repainting. Through FileRows every row is visible
// at once.
class FileListModel final : public QAbstractListModel, public FileRows {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    // FileRows
    int rowCount() const override { return int(m_paths.size()); }
    QString rowText(int position) const override;
    void AddFileRow(const QString& path) override;
    bool ListContains(const QString& path) const override;

    void setRowText(int position, const QString& text);
    void removeRowAt(int position);
    void clear();
    const QStringList& paths() const { return m_paths; }

    // Tells the views about rows appended since the last time; cheap when there are none.
    void announcePendingRows();

    // QAbstractListModel: what the views know, which lags behind AddFileRow until announced.
    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList m_paths;
    int m_announced = 0;
    QTimer m_announcement;
    QElapsedTimer m_sinceAnnouncement;
};
