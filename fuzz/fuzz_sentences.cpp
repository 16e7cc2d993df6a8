// Feeds arbitrary bytes to the sentence-form reader of "hy3 gtfs import --sentences FILE".
// A refusal names the file and a line of it; accepted forms fill in to sentences the announcement
// file can hold.

#include "FuzzSupport.h"

#include "gtfs/Announcements.h"
#include "platform/Cp932.h"

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    gtfs::SentenceForms forms;
    try {
        forms = gtfs::readSentenceForms(bytes, QStringLiteral("f.txt"));
    } catch (const gtfs::FormFileError &e) {
        require(e.line() >= 1 && e.line() <= bytes.count('\n') + 1);
        require(e.text().startsWith(QStringLiteral("f.txt:%1: ").arg(e.line())));
        return 0;
    }
    const gtfs::SentenceValues values{.stop = QStringLiteral("北町"),
                                      .route = QStringLiteral("甲1系統"),
                                      .headsign = QStringLiteral("北町行き")};
    const gtfs::SentenceValues empty{};
    for (const QString *form : {&forms.greeting, &forms.next, &forms.terminal, &forms.after}) {
        for (const gtfs::SentenceValues &v : {values, empty}) {
            const QString filled = gtfs::fillForm(*form, v);
            require(platform::firstNonCp932(filled) < 0);
            // A form without braces is its own sentence.
            if (!form->contains(QLatin1Char('{')) && !form->contains(QLatin1Char('}')))
                require(filled == *form);
        }
    }
    require(!forms.greeting.isEmpty() && !forms.next.isEmpty() && !forms.terminal.isEmpty());
    return 0;
}
