#pragma once

#include "common/Expected.h"
#include "common/UniqueFd.h"
#include "convert/FileTimes.h"
#include "convert/Mp4Check.h"

#include <QString>
#include <optional>

// The file an encode writes into, beside its final MP4. The converter never writes the final name:
// the result is moved there only once it is on disk and complete, so a failed, killed or starved
// encode leaves an older MP4 of that name as it was and never leaves a partial one behind.
//
// The temporary name is hidden and ends in ".clipwend-part", so it is neither an MP4 nor an AVI
// name: no listed source and no other result can have it, and a folder add skips it. It also
// names the machine and the process that made it, and the file is held locked while it is in use,
// so that what a killed run left behind is removed by the next run into that folder and a live
// run's file never is (UnfinishedFiles::removeLeftovers).
//
// Others may write to an output folder (a shared project folder), and so rename anything over
// the temporary name at any moment. So the file is only ever used through the descriptor opened
// when it was created: the converter writes it as ChildProcess::outputPath(), the check reads it,
// and only the rename into place goes by name, relative to the folder opened once.
class TemporaryOutput {
public:
    // First removes what gone processes of this machine left in the folder, then creates
    // ".<final name>.<host>-<pid>-XXXXXXXX.clipwend-part" exclusively and held (createHeld) in the
    // final path's folder, with the mode a new file gets there (0666 less the umask). Fails,
    // naming the folder and the errno text ("Permission denied" for a folder we may not write),
    // when it cannot be created. An open folder, when given, is the final path's folder already opened (one made
    // step by step without following links): it is used instead of opening that folder by name.
    // A folder, or anything but a file or a link, under the final name fails here too (the rename
    // at the end could not replace it), before anything is written.
    static Expected<TemporaryOutput> create(const QString& finalPath, UniqueFd openedFolder = UniqueFd());
    // What the constructor would meet, asked without creating, removing or changing anything (for
    // a dry run): fails with the same Failure when the folder cannot be opened, the final name is
    // taken by something the rename cannot replace, or the folder cannot be written by us.
    static Expected<void> checkWritable(const QString& finalPath, UniqueFd openedFolder = UniqueFd());
    // Removes the temporary file unless it was published.
    ~TemporaryOutput();
    TemporaryOutput(TemporaryOutput&& other) noexcept = default;
    TemporaryOutput& operator=(TemporaryOutput&& other) noexcept;
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // Where the file is, for people and for removal at the program's end. The converter is handed
    // descriptor() instead ("-f mp4 -y" and ChildProcess::outputPath(): the name does not say MP4).
    const QString& path() const { return m_path; }
    // The open file, for reading and writing; -1 once published or discarded.
    int descriptor() const { return m_file.get(); }
    const QString& finalPath() const { return m_finalPath; }

    // What the converter left in the file, read from its box headers.
    Mp4Check::Mp4State state() const;
    // The movie's duration as its header gives it.
    std::optional<qint64> durationUs() const;

    // Flushes the file to disk and checks that it is a complete MP4. Then gives it its times (when
    // given: the source's, so the MP4 sorts like the clip it stands for) and, when an older regular
    // file of ours holds the final name, that file's permission bits (a result kept private stays
    // private), renames it over the final name (replacing an older file only now, in one step)
    // and flushes the folder. On any failure before the rename the temporary file is removed, the
    // final name is left as it was, and the failure says why. A folder that cannot be flushed after
    // the rename is reported too; the complete new file then stays under the final name.
    Expected<void> publish(const std::optional<FileTimes>& times = std::nullopt);

    // Removes the temporary file now; nothing is published.
    void discard();

private:
    TemporaryOutput() = default;
    // publish() up to the rename; the caller discards the file when it fails.
    Expected<void> moveIntoPlace(const std::optional<FileTimes>& times);
    Expected<void> takeOlderMode();

    QString m_finalPath;
    QString m_path;
    QByteArray m_name;      // the temporary file's name inside the folder
    QByteArray m_finalName; // the final name inside the folder
    UniqueFd m_folder;
    UniqueFd m_file;
};
