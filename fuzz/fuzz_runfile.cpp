// Feeds arbitrary bytes to the run-file reader (docs/run.md).

#include "FuzzSupport.h"

#include "run/RunFile.h"

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const run::ReadResult result = run::parseRun(bytes);
    const qsizetype lines = bytes.count('\n') + 1;
    for (const run::RunError &e : result.errors) {
        require(e.line >= 1 && e.line <= lines);
        require(e.column >= 1 && !e.message.isEmpty());
    }
    if (!result.ok())
        return 0;
    // An accepted run never goes back, presses only the board's keys and ends after its presses.
    qint64 last = 0;
    for (const run::Press &p : result.run.presses) {
        require(p.atMs >= last && p.atMs <= run::kMaxRunMs);
        require(!p.keys.isEmpty() && p.keys.size() == p.names.size());
        for (int i = 0; i < p.keys.size(); ++i)
            require(run::keyOfName(p.names.at(i)) == p.keys.at(i));
        last = p.atMs;
    }
    if (result.run.endMs)
        require(*result.run.endMs >= last);
    // The times read back as they are written.
    for (const run::Press &p : result.run.presses)
        require(run::parseTime(run::formatTime(p.atMs)) == p.atMs);
    return 0;
}
