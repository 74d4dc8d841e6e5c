#pragma once

#include "common/Expected.h"

#include <QString>

// The per-user settings store: texts under the application "Veltrane", section "Clipwend", in
// $XDG_CONFIG_HOME/Veltrane/Clipwend.conf. Values are written the moment their control changes.
namespace SettingKeys {
inline constexpr char Quality[] = "Slider1";
inline constexpr char OutputFolder[] = "Text1";
inline constexpr char SaveToFolder[] = "Option1";
inline constexpr char SaveBesideSource[] = "Option2";
inline constexpr char LastFolder[] = "LastFolder";
inline constexpr char LastFolderDot[] = "LastFolderDot";
inline constexpr char Extension[] = "Extension";
inline constexpr char Snapshot[] = "Snapshot";
inline constexpr char FilesAtOnce[] = "FilesAtOnce";
inline constexpr char SkipConverted[] = "SkipConverted";
inline constexpr char TrashSource[] = "TrashSource";
// "1" once the user agreed to what moving converted files to the trash does, the first time.
inline constexpr char TrashSourceAgreed[] = "TrashSourceAgreed";
// The key that scrambles "Snapshot"; a setting rather than a constant in the program.
inline constexpr char SnapshotKey[] = "SnapshotKey";
// The main window's place and size (Qt's saveGeometry() in base64), written as it closes.
inline constexpr char WindowGeometry[] = "WindowGeometry";
} // namespace SettingKeys

// The stored text, or defaultValue when the key is absent. Never fails for an absent key.
QString readSetting(const QString& key, const QString& defaultValue);

// Creates or overwrites the value and puts it on disk at once; fails when the store cannot be
// written, so the procedure that wrote reports it. Once that was said, the store's
// later failures pass without a word until a write works again.
Expected<void> saveSetting(const QString& key, const QString& value);

// The file the store lives in.
QString settingsFilePath();
