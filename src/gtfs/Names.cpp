/*
 * Rewrites text for code page 932 one character at a time, recording each substitution in the
 * ImportResult the caller passes along.
 */
#include "gtfs/Names.h"

#include "platform/Cp932.h"

#include <QHash>

namespace gtfs {

void noteReplacement(ImportResult &result, const QString &character, const QString &where)
{
    // Past the cap only the count grows, so a replacedCount above the list's size tells that
    // entries were left out.
    if (result.replacements.size() < static_cast<size_t>(kReplacementsListed))
        result.replacements.push_back({character, where});
    ++result.replacedCount;
}

QString forCp932(const QString &text, const QString &where, ImportResult &result)
{
    static const QString kGeta = QStringLiteral("〓");
    QString out;
    out.reserve(text.size());
    QHash<char32_t, bool> fits; // each character is asked of the converter once
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += QLatin1Char(' ');
            ++i;
            continue;
        }
        if (c.unicode() < 0x80) {
            out += c;
            ++i;
            continue;
        }
        // A surrogate pair is judged and replaced as one character, giving one 〓 rather than two.
        const qsizetype len = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, len);
        const char32_t key = len == 2 ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        auto it = fits.constFind(key);
        if (it == fits.cend())
            it = fits.insert(key, platform::firstNonCp932(character) < 0);
        // Only the converter's answer is cached: an unfit character occurring three times is still
        // noted three times.
        if (*it) {
            out += character;
        } else {
            noteReplacement(result, character, where);
            out += kGeta;
        }
        i += len;
    }
    return out;
}

} // namespace gtfs
