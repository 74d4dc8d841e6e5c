#include "filelist/FileListModel.h"

#include <algorithm>

namespace {

constexpr qint64 kAnnouncementIntervalMs = 100;

} // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent)
{
    m_announcement.setSingleShot(true);
    connect(&m_announcement, &QTimer::timeout, this, &FileListModel::announcePendingRows);
}

QString FileListModel::rowText(int position) const
{
    return position >= 1 && position <= m_paths.size() ? m_paths.at(position - 1) : QString();
}

void FileListModel::AddFileRow(const QString& path)
{
    m_paths.append(path);
    if (m_announcement.isActive())
        return;
    const qint64 since = m_sinceAnnouncement.isValid() ? m_sinceAnnouncement.elapsed() : kAnnouncementIntervalMs;
    m_announcement.start(int(std::max<qint64>(0, kAnnouncementIntervalMs - since)));
}

void FileListModel::announcePendingRows()
{
    m_announcement.stop();
    const int total = int(m_paths.size());
    if (m_announced >= total)
        return;
    beginInsertRows({}, m_announced, total - 1);
    m_announced = total;
    endInsertRows();
    m_sinceAnnouncement.start();
}

bool FileListModel::ListContains(const QString& path) const { return m_paths.contains(path, Qt::CaseSensitive); }

void FileListModel::setRowText(int position, const QString& text)
{
    announcePendingRows();
    if (position < 1 || position > m_paths.size())
        return;
    m_paths[position - 1] = text;
    const QModelIndex changed = index(position - 1);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void FileListModel::removeRowAt(int position)
{
    announcePendingRows();
    if (position < 1 || position > m_paths.size())
        return;
    beginRemoveRows({}, position - 1, position - 1);
    m_paths.removeAt(position - 1);
    m_announced = int(m_paths.size());
    endRemoveRows();
}

void FileListModel::clear()
{
    beginResetModel();
    m_paths.clear();
    m_announced = 0;
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_announced; }

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_announced)
        return {};
    if (role == Qt::DisplayRole)
        return m_paths.at(index.row());
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("AVI File(s)");
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
