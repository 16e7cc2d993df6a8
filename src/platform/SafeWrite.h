#pragma once

// Writing documents so that a failure never destroys anything: one writer for every output of the
// system (settings, voice settings, the route tool's files).
//
// The bytes go to a temporary file in the target's folder, are flushed to the disk, and the
// temporary file is renamed over the target. An output that is one of the run's inputs, or that
// exists and is not a regular file (a FIFO, a device), is refused before anything is touched.
// Temporary files of the same target left by a killed run are removed at the next write of that
// target: a writer holds a lock on its temporary file while it lives, so only leftovers go.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace platform {

enum class WriteError {
    None,
    BadName,        // empty, or holds a NUL character
    FolderNotFound, // the target's folder does not exist
    SameAsInput,    // the target is one of the inputs of the run
    NotRegular,     // the target exists and is not a regular file (links followed)
    NameTooLong,    // the target's name is longer than the file system allows
    CreateFailed,   // the temporary file cannot be made
    WriteFailed,    // writing the bytes failed
    FlushFailed,    // flushing them to the disk failed
    RenameFailed,   // the temporary file cannot replace the target
};

struct WriteStatus {
    WriteError error = WriteError::None;
    int systemError = 0; // errno behind the error, 0 when there is none

    bool ok() const { return error == WriteError::None; }
};

// The failure code a writer reports: 52 bad name, 76 folder missing, 57 write or flush failure,
// 75 for the other refusals and failures; 0 for None. NameTooLong is 52 too, but with its own
// description (writeFailureDescription).
int failureCodeOf(WriteError error);
// The description that goes with failureCodeOf(): the code's own, except for a name that is too
// long, which says so instead of blaming the name's characters.
QString writeFailureDescription(const WriteStatus &status);
// A short Japanese text for tools that print the error ("出力が入力と同じファイルです"), with the
// system's cause when it is a common one (disk full, read-only, I/O error, permission).
QString describeWriteError(const WriteStatus &status);

// The system calls the writer makes at each step. Tests install their own to fail one step.
class WriterCalls {
public:
    virtual ~WriterCalls() = default;
    virtual ssize_t write(int fd, const void *data, size_t size);
    virtual int fsync(int fd);
    virtual int rename(const char *from, const char *to);
};

// Installs calls for tests (null: the real ones); returns the calls installed before.
WriterCalls *setWriterCallsForTesting(WriterCalls *calls);

// On a file system without locks, temporary files live this long before a later write of the same
// target removes them.
inline constexpr qint64 kStaleTemporarySeconds = 24 * 60 * 60;

// Whether path can be written: not one of inputs (same file by device and inode, links followed)
// and, when it exists, a regular file in an existing folder.
WriteStatus checkOutput(const QString &path, const QStringList &inputs = {});

// A write in progress. Nothing is visible at the target until commit() succeeds; a writer that
// goes without commit() removes its temporary file.
class SafeWriter {
public:
    explicit SafeWriter(QString path, QStringList inputs = {});
    ~SafeWriter();
    SafeWriter(const SafeWriter &) = delete;
    SafeWriter &operator=(const SafeWriter &) = delete;

    // Checks the target, removes the temporary files of its killed writers and creates a new one.
    bool open();
    // Appends bytes; false once any write failed (later calls do nothing).
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Moves the write position (for formats that go back to fill in a length); false on failure.
    bool seek(qint64 offset);
    // Flushes, closes and renames over the target. The temporary file is gone afterwards either way.
    bool commit();
    // Drops the temporary file.
    void discard();
    // Flushes and closes the temporary file and hands it over, for a caller that renames several
    // files in an order of its own (a route with its announcements): its path, or empty when the
    // flush failed (the temporary file is then removed). The writer forgets it, but holds its lock
    // until the writer itself goes.
    QString release();

    const WriteStatus &status() const { return m_status; }
    // The temporary file's path while the writer is open.
    const QString &temporaryPath() const { return m_temporary; }

private:
    bool failWith(WriteError error, int systemError);

    QString m_path;
    QStringList m_inputs;
    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    int m_heldFd = -1;
    WriteStatus m_status;
};

// Writes bytes as a whole through a SafeWriter.
WriteStatus writeDocument(const QString &path, const QByteArray &bytes, const QStringList &inputs = {});

// The names of temporary files a write of fileName makes: "<fileName>.tmp-XXXXXX", or, when that is
// longer than the folder allows, ".tmp-<hash of fileName>-XXXXXX". Exposed for tests.
QString temporaryNamePrefix(const QString &fileName, long nameMax);

} // namespace platform
