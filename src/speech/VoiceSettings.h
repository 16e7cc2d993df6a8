#pragma once

#include "platform/SafeWrite.h"

#include <QString>

// Speed, pitch and volume of the voice, kept in a small file of their own next to the settings
// file (the settings file's layout is fixed and has no room for them).
struct VoiceSettings {
    static constexpr int kMinRate = 80, kMaxRate = 450, kDefaultRate = 175; // words per minute
    static constexpr int kMinPitch = 0, kMaxPitch = 99, kDefaultPitch = 50;
    static constexpr int kMinVolume = 0, kMaxVolume = 200, kDefaultVolume = 100; // percent

    int rate = kDefaultRate;
    int pitch = kDefaultPitch;
    int volume = kDefaultVolume;

    // "<base name>.voice" in the program's folder, or in the per-user configuration folder when
    // the program's folder cannot be written (platform::adoptOwnFile)
    static QString defaultPath();

    enum class LoadResult { Loaded, Missing, Damaged };
    // Reads path; a missing or damaged file (unreadable, not a regular file, larger than
    // platform::caps::kVoiceFile, bad syntax, a value out of range) leaves the defaults and says which.
    LoadResult load(const QString &path);
    // Writes the file whole through platform::writeDocument; the status says why it failed.
    platform::WriteStatus saveFile(const QString &path) const;
    // The same; false when it could not be written.
    bool save(const QString &path) const;

    bool operator==(const VoiceSettings &) const = default;
};
