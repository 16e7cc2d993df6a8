#pragma once

// Names and sentences made fit for a route or announcement file in code page 932, in one pass over
// the text. The replacements are counted; only the first kReplacementsListed are kept for the
// summary, so a name made of thousands of such characters costs no more than its own length.

#include "gtfs/Importer.h"

#include <QString>

namespace gtfs {

inline constexpr int kReplacementsListed = 20;

// Notes a replacement: listed while fewer than kReplacementsListed are, always counted.
void noteReplacement(ImportResult &result, const QString &character, const QString &where);

// Control characters become spaces; characters code page 932 cannot hold become 〓 and are noted.
QString forCp932(const QString &text, const QString &where, ImportResult &result);

} // namespace gtfs
