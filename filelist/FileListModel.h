#pragma once

#include "common/WindowPorts.h"

#include <QAbstractListModel>
#include <QStringList>

// The rows of the file list. A row is its path text and nothing else; the order is the order of
// adding as changed by the user. Kept as a plain string list so that very long lists stay cheap.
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

    // QAbstractListModel
    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList m_paths;
};
