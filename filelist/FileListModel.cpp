#include "filelist/FileListModel.h"

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

QString FileListModel::rowText(int position) const
{
    return position >= 1 && position <= m_paths.size() ? m_paths.at(position - 1) : QString();
}

void FileListModel::AddFileRow(const QString& path)
{
    const int row = int(m_paths.size());
    beginInsertRows({}, row, row);
    m_paths.append(path);
    endInsertRows();
}

bool FileListModel::ListContains(const QString& path) const { return m_paths.contains(path, Qt::CaseSensitive); }

void FileListModel::setRowText(int position, const QString& text)
{
    if (position < 1 || position > m_paths.size())
        return;
    m_paths[position - 1] = text;
    const QModelIndex changed = index(position - 1);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void FileListModel::removeRowAt(int position)
{
    if (position < 1 || position > m_paths.size())
        return;
    beginRemoveRows({}, position - 1, position - 1);
    m_paths.removeAt(position - 1);
    endRemoveRows();
}

void FileListModel::clear()
{
    beginResetModel();
    m_paths.clear();
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount(); }

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_paths.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_paths.at(index.row());
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("AVI File(s)");
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
