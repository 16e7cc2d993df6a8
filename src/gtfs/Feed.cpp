#include "gtfs/Feed.h"

#include "platform/Documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <zip.h>

#include <set>

namespace gtfs {

namespace {

// The tables that tell where a feed's folder is.
const char *const kMarkers[] = {"stops.txt", "routes.txt", "trips.txt"};

// Tables whose every row an import may keep get bounds that keep what it keeps of them, all together,
// within 256 MB: it keeps about 250 bytes for each stop, route and trip besides their texts (twice
// their bytes as UTF-16), 28 bytes for each stop time, the first stop's headsign of each trip without
// a headsign of its own, and each fare rule of the route with its fare id. Each bound is still far
// above an operator's feed.
struct TableBounds {
    const char *name;
    qint64 rows;
    qint64 bytes;
    qint64 fieldBytes;
};
constexpr qint64 kMiB = 1024 * 1024;
const TableBounds kBounds[] = {
    {"stops.txt", 50000, 6 * kMiB, 16 * 1024},           {"routes.txt", 10000, 4 * kMiB, 16 * 1024},
    {"trips.txt", 100000, 10 * kMiB, 16 * 1024},         {"stop_times.txt", 3000000, 1024 * kMiB, 200},
    {"fare_rules.txt", 50000, 1024 * kMiB, 200}, // rows of the route imported; the others are skipped
    {"fare_attributes.txt", 20000, 4 * kMiB, 16 * 1024},
};

// One entry of a zip file as a sequential read-only device.
class ZipEntryDevice : public QIODevice {
public:
    // Takes over the entry handle, which the destructor closes; the base class is opened at once
    // so that a reader can start without a further call.
    explicit ZipEntryDevice(zip_file_t *file)
        : m_file(file)
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // zip_fread gives the number of bytes, 0 at the end of the entry and -1 on an error, and
        // the value is passed on unchanged.
        const zip_int64_t got = zip_fread(m_file, data, static_cast<zip_uint64_t>(maxSize));
        if (got < 0)
            setErrorString(QString::fromUtf8(zip_error_strerror(zip_file_get_error(m_file))));
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
};

} // namespace

// Owner of the libzip handle, defined here so that the header needs no zip.h.
struct Feed::Zip {
    zip_t *archive = nullptr;
    ~Zip()
    {
        // zip_discard closes the archive without writing anything back.
        if (archive)
            zip_discard(archive);
    }
};

Feed::Feed(const QString &path)
    : m_path(path)
{
    const QFileInfo info(path);
    const QString &shown = path;
    if (info.isDir()) {
        const QDir dir(path);
        // One marker table is enough for a folder to count as holding the tables; the others may
        // be missing until they are read.
        auto holdsTables = [](const QDir &d) {
            for (const char *m : kMarkers)
                if (QFileInfo(d.filePath(QString::fromLatin1(m))).isFile())
                    return true;
            return false;
        };
        if (holdsTables(dir)) {
            m_folder = dir.path();
            return;
        }
        QStringList found;
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (holdsTables(QDir(dir.filePath(sub))))
                found << dir.filePath(sub);
        // With two candidates there is no rule for choosing, so the feed is refused rather than
        // guessed at.
        if (found.size() != 1)
            throw FeedError(shown, 0, 0,
                            found.isEmpty() ? QStringLiteral("この中に表 (stops.txt など) がありません")
                                            : QStringLiteral("表のあるフォルダーが 2 つ以上あります"));
        m_folder = found.first();
        return;
    }
    if (!info.isFile())
        throw FeedError(shown, 0, 0, QStringLiteral("フォルダーでも .zip ファイルでもありません"));

    // The zip is opened through the document policy, so a FIFO or device in its place is refused.
    platform::DocumentStatus status;
    platform::DocumentFd fd = platform::openDocumentFd(path, platform::kNoCap, &status);
    if (!fd.isOpen())
        throw FeedError(
            shown, 0, 0,
            QStringLiteral("開けません（%1）").arg(platform::describeDocumentError(status.error)));
    int code = 0;
    // The descriptor passes to libzip only when this succeeds; after a failure it is still fd's,
    // so release must not be called.
    zip_t *archive = zip_fdopen(fd.get(), ZIP_RDONLY, &code);
    if (archive)
        fd.release(); // the archive owns it now
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw FeedError(shown, 0, 0, QStringLiteral("zip ファイルとして開けません（%1）").arg(why));
    }
    // Stored before the entries are scanned, so that a FeedError thrown below still closes the
    // archive through m_zip's destructor.
    m_zip = std::make_unique<Zip>();
    m_zip->archive = archive;

    // The tables are at the top or inside exactly one sub-folder.
    std::set<QString> prefixes;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        // The folder macOS adds to its archives must not count as a second table folder.
        if (name.startsWith(QStringLiteral("__MACOSX/")))
            continue;
        for (const char *m : kMarkers) {
            const QString marker = QString::fromLatin1(m);
            if (name == marker) {
                m_prefix.clear();
                return;
            }
            // The single slash limits the search to one level: "feed/stops.txt" gives the prefix
            // "feed/", while "a/b/stops.txt" is passed over.
            if (name.endsWith(QLatin1Char('/') + marker) && name.count(QLatin1Char('/')) == 1)
                prefixes.insert(name.left(name.size() - marker.size()));
        }
    }
    if (prefixes.size() != 1)
        throw FeedError(shown, 0, 0,
                        prefixes.empty() ? QStringLiteral("この中に表 (stops.txt など) がありません")
                                         : QStringLiteral("表のあるフォルダーが 2 つ以上あります"));
    m_prefix = *prefixes.begin();
}

// Defined here because unique_ptr needs the complete Zip type to destroy it.
Feed::~Feed() = default;

Limits Feed::limitsFor(const QString &table)
{
    Limits limits;
    for (const TableBounds &b : kBounds)
        if (table == QLatin1String(b.name)) {
            limits.rows = b.rows;
            limits.bytes = b.bytes;
            limits.fieldBytes = b.fieldBytes;
        }
    return limits;
}

QStringList Feed::files(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return {path};
    QStringList found{path};
    const QDir dir(path);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            for (const QFileInfo &inner : QDir(entry.filePath()).entryInfoList(QDir::Files | QDir::Hidden))
                found << inner.filePath();
        } else {
            found << entry.filePath();
        }
    }
    return found;
}

bool Feed::has(const QString &table) const
{
    if (m_zip)
        return zip_name_locate(m_zip->archive, (m_prefix + table).toUtf8().constData(), 0) >= 0;
    return QFileInfo(QDir(m_folder).filePath(table)).isFile();
}

std::unique_ptr<QIODevice> Feed::open(const QString &table, Limits &limits) const
{
    if (m_zip) {
        const zip_int64_t index = zip_name_locate(m_zip->archive, (m_prefix + table).toUtf8().constData(), 0);
        if (index < 0)
            return nullptr;
        // What the zip records of the entry is refused early; the reader checks the real bytes again.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip->archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0) {
            if ((stat.valid & ZIP_STAT_COMP_SIZE) != 0)
                limits.packedBytes = static_cast<qint64>(qMin<zip_uint64_t>(stat.comp_size, 1ULL << 62));
            if ((stat.valid & ZIP_STAT_SIZE) != 0) {
                const zip_uint64_t size = stat.size;
                if (size > static_cast<zip_uint64_t>(limits.bytes))
                    throw FeedError(table, 0, 0,
                                    QStringLiteral("展開すると %1 バイトになります（%2 バイトまで）")
                                        .arg(size)
                                        .arg(limits.bytes));
                if (limits.packedBytes >= 0 && size > static_cast<zip_uint64_t>(limits.packRatioFrom) &&
                    (size - 1) / static_cast<zip_uint64_t>(qMax<qint64>(limits.packedBytes, 1)) >=
                        static_cast<zip_uint64_t>(limits.packRatio))
                    throw FeedError(table, 0, 0,
                                    QStringLiteral("zip の中の %1 バイトから %2 バイトに展開されます（%3 "
                                                   "倍を超えるので爆弾とみなしました）")
                                        .arg(limits.packedBytes)
                                        .arg(size)
                                        .arg(limits.packRatio));
            }
        }
        zip_file_t *file = zip_fopen_index(m_zip->archive, static_cast<zip_uint64_t>(index), 0);
        if (!file)
            throw FeedError(table, 0, 0,
                            QStringLiteral("zip の中から読めません（%1）")
                                .arg(QString::fromUtf8(zip_strerror(m_zip->archive))));
        return std::make_unique<ZipEntryDevice>(file);
    }
    // Only a regular file is opened, so a FIFO or a device in place of a table never blocks the import.
    platform::DocumentStatus status;
    std::unique_ptr<QFile> file =
        platform::openDocument(QDir(m_folder).filePath(table), limits.bytes, &status);
    if (status.error == platform::DocumentError::NotFound)
        return nullptr;
    if (status.error == platform::DocumentError::TooLarge)
        throw FeedError(table, 0, 0, QStringLiteral("表が大きすぎます（%1 バイトまで）").arg(limits.bytes));
    if (!file)
        throw FeedError(
            table, 0, 0,
            QStringLiteral("読めません（%1）").arg(platform::describeDocumentError(status.error)));
    return file;
}

void Feed::read(const QString &table, const std::vector<Column> &columns, const RowHandler &handler,
                bool mustExist, const RowFilter &filter) const
{
    Limits limits = limitsFor(table);
    const std::unique_ptr<QIODevice> device = open(table, limits);
    if (!device) {
        if (mustExist)
            throw FeedError(table, 0, 0, QStringLiteral("この表がありません"));
        return;
    }
    // An optional table that holds nothing (some feeds ship empty files) has no rows.
    readTable(table, *device, columns, handler, limits, filter, !mustExist);
}

} // namespace gtfs
