#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class FileListModel;

// Keeps a window's file list on disk as it changes, so that a window ended by a signal, by the
// window system or by a lost display loses nothing the user listed. Changes are written together
// a moment after the first one (a folder add of 10,000 files writes a handful of times), each
// time as a whole new file. Several windows share the one list: each save applies this window's
// own additions and removals since its last save to the list as the others left it, under a lock.
class KeptListKeeper final : public QObject {
    Q_OBJECT
public:
    KeptListKeeper(FileListModel& list, QString file, QObject* parent = nullptr);
    // Writes what is still to be written.
    ~KeptListKeeper() override;

    // Appends the kept rows to the list. A damaged list gives the rows that can be read; it is
    // kept aside under another name, which the user is told once, and the rows read replace it.
    void restore();

    // Writes the list's changes now, if there are any; false with the reason in *error when they
    // could not be written (they stay to be written with the next change, and the reason is logged).
    bool keepNow(QString* error = nullptr);

private:
    void listChanged();
    bool writeChanges(QString* error);

    FileListModel& m_list;
    QString m_file;
    // The window's rows as last read or written: its changes since are what it writes.
    QStringList m_saved;
    QTimer m_pending;
};
