// Feeds arbitrary bytes to the announcement reader as a "<route>tp.csv" file.

#include "FuzzSupport.h"

#include "speech/TapeFile.h"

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
    return 0;
}
