#pragma once

#include "common/Expected.h"
#include "common/Settings.h"

#include <QString>

// One stored choice of the window: its key, the text an absent key stands for, how a stored text
// is read (a text it cannot read fails with Type mismatch or Overflow) and how a value is written.
// The original choices report a stored text they cannot read, as they always did; the choices
// added since (unreadable: Default) take their default instead, since no user expects an error
// box at start for a setting the window shows and writes again anyway.
template <typename T>
struct StoredChoice {
    enum class Unreadable { Fails, Default };

    const char* key;
    QString (*defaultText)();
    Expected<T> (*read)(const QString& text);
    QString (*write)(T value);
    Unreadable unreadable = Unreadable::Fails;

    // What is stored, or the default text; for a text choice, its value.
    QString storedText() const { return readSetting(QString::fromLatin1(key), defaultText()); }
    Expected<T> value() const
    {
        Expected<T> stored = read(storedText());
        if (stored || unreadable == Unreadable::Fails)
            return stored;
        return read(defaultText());
    }
    // Fails as saveSetting does when the store cannot be written.
    Expected<void> store(T value) const { return saveSetting(QString::fromLatin1(key), write(value)); }
};

// Every stored choice, as the window, the command line and the samples read and write it: one
// table, so no two places disagree about a default or a way of writing.
namespace StoredChoices {
extern const StoredChoice<qint32> Quality;        // "Slider1": percent, "100"
extern const StoredChoice<bool> SaveToFolder;     // "Option1": "1"
extern const StoredChoice<bool> SaveBesideSource; // "Option2": "0"
// "Text1": the first existing of the Desktop, Videos and home folders (Paths::defaultOutputFolder).
extern const StoredChoice<QString> OutputFolder;
extern const StoredChoice<qint32> FilesAtOnce;     // "FilesAtOnce": 1 to 64, the processor cores by default
extern const StoredChoice<bool> SkipConverted;     // "SkipConverted": "0"
extern const StoredChoice<bool> TrashSource;       // "TrashSource": "0"
extern const StoredChoice<bool> TrashSourceAgreed; // "TrashSourceAgreed": "0"
extern const StoredChoice<QString> LastFolder;     // "LastFolder": the folder last added whole, ""
extern const StoredChoice<QString> LastFolderDot;  // "LastFolderDot": the output folder last browsed to, ""
extern const StoredChoice<QString> Extension;      // "Extension": the pattern of the last folder add, ""
extern const StoredChoice<QString> Snapshot;       // "Snapshot": the sample files' paths, scrambled, ""
extern const StoredChoice<QString> SnapshotKey;    // "SnapshotKey": what scrambles them, "marigold"
extern const StoredChoice<QString> WindowGeometry; // "WindowGeometry": the window's size and place, base64, ""
} // namespace StoredChoices
