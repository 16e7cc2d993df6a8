#pragma once

// Opening documents for reading: one policy for every reader of the system.
//
// A document is opened without blocking and following symbolic links; it is accepted only when the
// opened descriptor is a regular file no larger than the reader's cap. A FIFO, socket, directory or
// device is refused before a byte is read, so nothing put in place of a document can hang a reader.

#include "platform/Failure.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

namespace platform {

// The size caps of the documents the system reads, in bytes. Each lies far above any real file of
// its kind; a larger file is refused as a whole rather than read in part.
namespace caps {
// Route file: a 2-byte count and at most 302 records that are read (name up to 65535 bytes + 304).
inline constexpr qint64 kRouteFile = 20 * 1024 * 1024;
// Settings file: 386 fixed bytes and 22 texts of at most 65535 bytes each.
inline constexpr qint64 kSettingsFile = 2 * 1024 * 1024;
// Voice settings: a small JSON object.
inline constexpr qint64 kVoiceFile = 4096;
// Announcement file: a few hundred sentences at most.
inline constexpr qint64 kAnnouncementFile = 1024 * 1024;
// CSV tables of the route tool.
inline constexpr qint64 kCsvTable = 16 * 1024 * 1024;
// Pictures: the file itself, and the memory decoding may allocate (in megabytes, for QImageReader).
inline constexpr qint64 kPictureFile = 64 * 1024 * 1024;
inline constexpr int kPictureAllocationMegabytes = 128;
} // namespace caps

// Why a document could not be opened or read.
enum class DocumentError {
    None,
    BadName,        // empty, or holds a NUL character
    NotFound,       // no such file in an existing folder
    FolderNotFound, // a folder on the way is missing or is not a folder
    NotRegular,     // a directory, FIFO, socket or device
    LinkLoop,       // symbolic links that never end
    NameTooLong,    // a name longer than the file system allows
    AccessDenied,   // no permission
    TooLarge,       // larger than the reader's cap
    ReadFailed,     // the system failed while reading
};

// The outcome of opening or reading a document: the error and the system's errno behind it.
struct DocumentStatus {
    DocumentError error = DocumentError::None;
    int systemError = 0;

    bool ok() const { return error == DocumentError::None; }
    // The document is not there at all (no file, no folder, or a name no file can have), as
    // opposed to being there but unusable; small optional files treat this as "use the defaults".
    bool absent() const
    {
        return error == DocumentError::NotFound || error == DocumentError::FolderNotFound ||
               error == DocumentError::BadName;
    }
};

// The failure code a reader reports for an error: 52 bad or too long a name, 53 not found, 76 path not found,
// 57 read failure, 75 for every other refusal (not a regular file, link loop, too large, no access);
// 0 for None.
int failureCodeOf(DocumentError error);

// How a reader turns a document's error into the failure it reports: failureCodeOf() unless the
// reader has codes of its own, and for a name that is too long either the code's description or
// a text saying so.
struct ReadFailures {
    int (*codeOf)(DocumentError error) = failureCodeOf;
    bool sayNameTooLong = false;
};
// The failure a reader reports for a document it could not open or read.
Failure readFailure(const DocumentStatus &status, const ReadFailures &how = {});

// A short Japanese text for an error ("通常のファイルではありません"), for tools that print it.
QString describeDocumentError(DocumentError error);

// True when path, its links followed, is a regular file: what a folder listing may offer as a document.
bool isRegularFile(const QString &path);

// No cap.
inline constexpr qint64 kNoCap = -1;

// An open descriptor of a regular file, closed when the object goes.
class DocumentFd {
public:
    DocumentFd() = default;
    explicit DocumentFd(int fd, qint64 size)
        : m_fd(fd)
        , m_size(size)
    {
    }
    DocumentFd(DocumentFd &&other) noexcept;
    DocumentFd &operator=(DocumentFd &&other) noexcept;
    DocumentFd(const DocumentFd &) = delete;
    DocumentFd &operator=(const DocumentFd &) = delete;
    ~DocumentFd();

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // The size the file had when it was opened.
    qint64 size() const { return m_size; }
    // Gives the descriptor away; the caller closes it.
    int release();

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

// Opens a document for streaming: a blocking descriptor of a regular file of at most maxBytes
// (kNoCap: any size). On failure the descriptor is closed and status says why.
DocumentFd openDocumentFd(const QString &path, qint64 maxBytes, DocumentStatus *status = nullptr);

// The same as a QFile open for reading, owning the descriptor; null on failure.
std::unique_ptr<QFile> openDocument(const QString &path, qint64 maxBytes, DocumentStatus *status = nullptr);

// A whole document read into memory.
struct DocumentBytes {
    QByteArray bytes;
    DocumentStatus status;

    bool ok() const { return status.ok(); }
};

// Reads a whole document of at most maxBytes. A file that grows past the cap while it is read is
// refused as TooLarge too; the bytes are empty on any failure.
DocumentBytes readDocument(const QString &path, qint64 maxBytes);

// The readers' way in: openDocument() and readDocument() that throw readFailure() when the
// document cannot be opened or read.
std::unique_ptr<QFile> openForReading(const QString &path, qint64 maxBytes, const ReadFailures &how = {});
QByteArray readForReading(const QString &path, qint64 maxBytes, const ReadFailures &how = {});

} // namespace platform
