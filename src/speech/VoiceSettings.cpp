/*
 * Keeps three voice numbers in a small JSON object and reads them back strictly. load accepts all
 * three or none, so a caller gets either the complete saved set or the defaults. saveFile writes
 * the same three keys that load requires.
 */
#include "speech/VoiceSettings.h"

#include "platform/Documents.h"
#include "platform/Files.h"
#include "platform/OwnFiles.h"

#include <QJsonDocument>
#include <QJsonObject>

QString VoiceSettings::defaultPath()
{
    return platform::adoptOwnFile(QStringLiteral(".voice"));
}

VoiceSettings::LoadResult VoiceSettings::load(const QString &path)
{
    *this = VoiceSettings();
    const platform::DocumentBytes document = platform::readDocument(path, platform::caps::kVoiceFile);
    if (document.status.absent())
        return LoadResult::Missing;
    if (!document.ok())
        return LoadResult::Damaged;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(document.bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return LoadResult::Damaged;
    const QJsonObject o = doc.object();
    // Fails on a key that is absent or not a number. The range is tested before the cast, which
    // keeps the conversion within int; 175.5 fails because it differs from 175.
    auto read = [&](const char *key, int lo, int hi, int &out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isDouble())
            return false;
        const double d = v.toDouble();
        if (d < lo || d > hi || d != static_cast<int>(d))
            return false;
        out = static_cast<int>(d);
        return true;
    };
    // Values gather in a separate object: with rate 200 and pitch 120, the pitch fails and the
    // rate stays at 175.
    VoiceSettings read_;
    if (!read("rate", kMinRate, kMaxRate, read_.rate) || !read("pitch", kMinPitch, kMaxPitch, read_.pitch) ||
        !read("volume", kMinVolume, kMaxVolume, read_.volume))
        return LoadResult::Damaged;
    *this = read_;
    return LoadResult::Loaded;
}

platform::WriteStatus VoiceSettings::saveFile(const QString &path) const
{
    QJsonObject o;
    o.insert(QStringLiteral("rate"), rate);
    o.insert(QStringLiteral("pitch"), pitch);
    o.insert(QStringLiteral("volume"), volume);
    return platform::writeDocument(path, QJsonDocument(o).toJson());
}

bool VoiceSettings::save(const QString &path) const
{
    return saveFile(path).ok();
}
