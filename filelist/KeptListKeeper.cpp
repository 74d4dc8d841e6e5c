#include "filelist/KeptListKeeper.h"

#include "common/Dialogs.h"
#include "filelist/FileListModel.h"
#include "filelist/KeptList.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <memory>

namespace {

// Short enough that little is lost to a sudden end, long enough that a burst of additions is
// written once.
constexpr int kCoalesceMs = 250;
// Another window holds the lock only while it reads and writes a list; a lock held longer is not
// worth a hanging window: the list is written unlocked then.
constexpr int kLockWaitMs = 2000;

// Held while a list is read and replaced, so that two windows' saves do not cross.
std::unique_ptr<QLockFile> lockList(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto lock = std::make_unique<QLockFile>(file + QStringLiteral(".lock"));
    if (!lock->tryLock(kLockWaitMs))
        lock.reset();
    return lock;
}

// What the list file holds now; a damaged one is kept aside, since the next write replaces it.
KeptList::Contents currentContents(const QString& file, QString* setAside)
{
    KeptList::Contents contents = KeptList::readContents(file);
    if (contents.damaged)
        *setAside = KeptList::setAside(file);
    return contents;
}

} // namespace

KeptListKeeper::KeptListKeeper(FileListModel& list, QString file, QObject* parent)
    : QObject(parent), m_list(list), m_file(std::move(file))
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(kCoalesceMs);
    connect(&m_pending, &QTimer::timeout, this, [this] { keepNow(); });
    connect(&m_list, &FileListModel::pathsChanged, this, &KeptListKeeper::listChanged);
}

KeptListKeeper::~KeptListKeeper()
{
    if (m_pending.isActive())
        keepNow();
}

void KeptListKeeper::restore()
{
    QString aside;
    bool written = true;
    {
        const auto lock = lockList(m_file);
        const KeptList::Contents contents = currentContents(m_file, &aside);
        m_saved = contents.paths;
        // The rows read become the list at once: a save that found the list gone would take them
        // for rows another window removed.
        if (contents.damaged)
            written = !aside.isEmpty() && KeptList::write(m_file, m_saved);
    }
    KeptList::appendRows(m_list, m_saved); // nothing to write unless the list had rows before
    if (!aside.isEmpty() || !written) {
        const QString where = aside.isEmpty() ? m_file : aside;
        Dialogs::current().showMessage(
            QCoreApplication::translate("KeptList",
                                        "The file list kept from the last time could not be read whole. The files that could "
                                        "be read are listed again; the list as it was is kept as\n%1")
                .arg(where));
    }
}

void KeptListKeeper::listChanged()
{
    if (!m_pending.isActive())
        m_pending.start();
}

bool KeptListKeeper::keepNow(QString* error)
{
    m_pending.stop();
    if (m_list.paths() == m_saved)
        return true;
    QString reason;
    if (writeChanges(&reason))
        return true;
    // A box would come again with every change, or hold up a close, for something the user can
    // rarely mend; the next change tries again.
    qWarning().noquote() << QCoreApplication::translate("KeptList", "The file list could not be kept: %1").arg(reason);
    if (error)
        *error = reason;
    return false;
}

bool KeptListKeeper::writeChanges(QString* error)
{
    const QStringList& mine = m_list.paths();
    const auto lock = lockList(m_file);
    QString aside;
    const KeptList::Contents current = currentContents(m_file, &aside);
    if (current.damaged && aside.isEmpty()) {
        // Written over, what it still holds would be lost.
        if (error)
            *error = QCoreApplication::translate("KeptList", "%1 is damaged and could not be kept aside").arg(m_file);
        return false;
    }
    if (!aside.isEmpty())
        qWarning().noquote() << QCoreApplication::translate("KeptList", "A damaged file list was kept as %1").arg(aside);
    // A list that cannot be opened is taken as this window left it.
    const QStringList theirs = current.readable ? current.paths : m_saved;
    if (!KeptList::write(m_file, KeptList::merge(m_saved, mine, theirs), error))
        return false;
    m_saved = mine;
    return true;
}
