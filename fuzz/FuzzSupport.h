#pragma once

// Helpers shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput (and, when it
// needs an application or files, LLVMFuzzerInitialize); libFuzzer drives it in the fuzz build,
// replay_main.cpp feeds it the seed corpus in every other build.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace fuzzsupport {

// Ends the run when a reader broke its own contract; libFuzzer keeps the input as a crash.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The offscreen platform and SDL's silent driver, unless the caller chose others.
inline void useOffscreenPlatform()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// Drops the offscreen platform's notices that it cannot raise windows or set masks: printed for
// every window, they would bury the fuzzer's own output.
void quietOffscreenNotices();

// A folder of this process for the files a target writes (in memory under /dev/shm when there is
// one), made on first use and removed at exit.
QString scratchFolder();

// Writes bytes to path, replacing what was there; a failure ends the run (the target cannot work).
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace fuzzsupport
