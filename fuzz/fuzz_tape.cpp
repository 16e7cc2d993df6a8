// Feeds arbitrary bytes to the announcement reader as a "<route>tp.csv" file, and what it reads to
// the writer and back.

#include "FuzzSupport.h"

#include "platform/Cp932.h"
#include "tapefile/TapeFile.h"

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const tapefile::ReadResult result = tapefile::read(bytes);
    require(result.count >= 0);
    // A line holds at least one record's end, so there are never more records than lines, and
    // never more lines than line ends plus one.
    require(result.lines.size() <= result.count);
    require(result.count <= bytes.count('\n') + bytes.count('\r') + 1);
    if (result.count == 0)
        require(!result.ok && result.lines.isEmpty());
    // Every record read, of a failed file too, kept its sentence whole: no sentence is longer than
    // the text it came from.
    for (const TapeLine &line : result.lines)
        require(line.Text.size() <= bytes.size());
    // What was read, written again, reads back record for record: the sentences as the writer
    // makes them writable and code page 932 holds them, the flags unchanged.
    const tapefile::ReadResult again = tapefile::read(tapefile::write(result.lines));
    require(again.ok == !result.lines.isEmpty());
    require(again.lines.size() == result.lines.size() && again.count == result.lines.size());
    for (qsizetype i = 0; i < again.lines.size(); ++i) {
        const TapeLine &line = result.lines[i];
        require(again.lines[i].Text ==
                platform::fromCp932(platform::toCp932(tapefile::writableText(line.Text))));
        require(again.lines[i].StepFlag == line.StepFlag && again.lines[i].SoundFlag == line.SoundFlag);
    }
    return 0;
}
