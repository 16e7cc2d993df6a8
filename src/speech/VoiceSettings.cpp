#include "speech/VoiceSettings.h"

#include "platform/Files.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

QString VoiceSettings::defaultPath()
{
    return platform::withSeparator(platform::programFolder()) + platform::programBaseName() +
           QStringLiteral(".voice");
}

VoiceSettings::LoadResult VoiceSettings::load(const QString &path)
{
    *this = VoiceSettings();
    QFile file(path);
    if (!file.exists())
        return LoadResult::Missing;
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return LoadResult::Damaged;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return LoadResult::Damaged;
    const QJsonObject o = doc.object();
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
    VoiceSettings read_;
    if (!read("rate", kMinRate, kMaxRate, read_.rate) || !read("pitch", kMinPitch, kMaxPitch, read_.pitch) ||
        !read("volume", kMinVolume, kMaxVolume, read_.volume))
        return LoadResult::Damaged;
    *this = read_;
    return LoadResult::Loaded;
}

bool VoiceSettings::save(const QString &path) const
{
    QJsonObject o;
    o.insert(QStringLiteral("rate"), rate);
    o.insert(QStringLiteral("pitch"), pitch);
    o.insert(QStringLiteral("volume"), volume);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(o).toJson());
    return file.commit();
}
