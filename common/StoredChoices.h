#pragma once

#include "common/Settings.h"

#include <QString>

// One stored choice of the window: its key, the text an absent key stands for, how a stored text
// is read (a text it cannot read fails with Type mismatch or Overflow) and how a value is written.
template <typename T>
struct StoredChoice {
    const char* key;
    QString (*defaultText)();
    T (*read)(const QString& text);
    QString (*write)(T value);

    QString storedText() const { return GetSetting(QString::fromLatin1(key), defaultText()); }
    T value() const { return read(storedText()); }
    // Fails as SaveSetting does when the store cannot be written.
    void store(T value) const { SaveSetting(QString::fromLatin1(key), write(value)); }
};

// The window's choices as start-up restores them and as the command line takes them for the
// options it is not given: one table, so the two never disagree about a default.
namespace StoredChoices {
extern const StoredChoice<qint32> Quality;        // "Slider1": percent, "100"
extern const StoredChoice<bool> SaveToFolder;     // "Option1": "1"
extern const StoredChoice<bool> SaveBesideSource; // "Option2": "0"
// "Text1": the first existing of the Desktop, Videos and home folders (Main::GetDefaultOutputFolder).
extern const StoredChoice<QString> OutputFolder;
extern const StoredChoice<qint32> FilesAtOnce; // "FilesAtOnce": 1 to 64, the processor cores by default
extern const StoredChoice<bool> SkipConverted; // "SkipConverted": "0"
} // namespace StoredChoices
