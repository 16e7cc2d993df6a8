// Reading plug-in files safely and keeping the parsed ones, and the four KV4_ calls.

#include "companion/Plugin.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <mutex>

namespace ticketplugin {

namespace {

// What identifies one version of a file.
struct Stamp {
    // Device and inode tell a file renamed over the same path from the one before it, even if size
    // and times agree.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // ns
    // Programs can set the modification time back; doing so moves the change time on, so the stamp
    // still differs.
    qint64 changed = 0;  // ns

    bool operator==(const Stamp &) const = default;
};

Stamp stampOf(const struct stat &st)
{
    Stamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    // Widening to qint64 comes before the multiplication, so it cannot overflow where the time
    // type is narrower. 2 s and 5 ns give 2000000005.
    s.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

struct CacheEntry {
    QString path;
    Stamp stamp;
    std::shared_ptr<const Plugin> plugin; // null: the file is not a valid plug-in
    // Kept with a null plugin, so a bad file is refused again with the same reason and without
    // another parse.
    QString error;
};

// A few recently used files; drawing at every stop asks for the same one again and again.
constexpr size_t kCacheEntries = 8;
// Held for work on the list only, not while a file is read and parsed.
std::mutex cacheMutex;
// Ordered by use: the least recently used entry is at the front, new and reused ones go to the
// back.
std::list<CacheEntry> cache;

// Reads at most kMaxFileBytes + 1 bytes of a normal file. Opening without blocking keeps a FIFO put in
// place of the file from hanging the reader; it is refused by the check that follows.
std::optional<QByteArray> readLimited(const QByteArray &name, Stamp &stamp, QString &error)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QStringLiteral("cannot be opened");
        return std::nullopt;
    }
    struct stat st {};
    std::optional<QByteArray> result;
    // Asked of the open descriptor, so the answer is about the very file that is read below,
    // whatever the path names by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("not a normal file");
    } else if (st.st_size > kMaxFileBytes) {
        error = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
    } else {
        // Replaces the caller's stamp, which was taken by path, so that the cache entry describes
        // the file the bytes come from.
        stamp = stampOf(st);
        // The one byte beyond the limit shows that the file grew after fstat: if it gets filled,
        // the result is refused instead of cut short.
        QByteArray bytes(static_cast<qsizetype>(kMaxFileBytes + 1), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            // A read may deliver fewer bytes than asked for, so each round continues at offset
            // got.
            const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got > kMaxFileBytes) {
            error = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
        } else {
            bytes.truncate(got);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

} // namespace

// Stats the path, answers from the cache if the stamp matches, and otherwise reads, parses and
// stores the outcome, good or bad. The caller shares ownership, so a plug-in stays usable after
// its entry is dropped.
std::shared_ptr<const Plugin> loadPlugin(const QString &path, QString *error)
{
    auto refuse = [&](const QString &why) -> std::shared_ptr<const Plugin> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("no path"));
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return refuse(QStringLiteral("not found"));
    // The refusals up to here are not cached; a file that appears later is found at the next call.
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("not a normal file"));

    const Stamp seen = stampOf(st);
    {
        std::lock_guard lock(cacheMutex);
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->path == path && it->stamp == seen) {
                // splice relinks the node without copying it, so the iterator is still valid for
                // the two uses below.
                cache.splice(cache.end(), cache, it);
                if (error)
                    *error = it->error;
                return it->plugin;
            }
        }
    }

    // Filled without the lock, so two threads may parse the same file at once; the one that stores
    // last replaces the other's entry.
    CacheEntry entry;
    entry.path = path;
    entry.stamp = seen;
    if (st.st_size > kMaxFileBytes) {
        entry.error = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
    } else if (const auto bytes = readLimited(name, entry.stamp, entry.error)) {
        // On success parsePlugin clears entry.error, on failure it puts the reason there.
        if (auto parsed = parsePlugin(*bytes, &entry.error))
            entry.plugin = std::make_shared<const Plugin>(std::move(*parsed));
    }

    std::lock_guard lock(cacheMutex);
    // Older versions of this file go first, which keeps the cache at one entry for a path.
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->path == path)
            it = cache.erase(it);
        else
            ++it;
    }
    if (cache.size() >= kCacheEntries)
        cache.pop_front();
    cache.push_back(entry);
    if (error)
        *error = entry.error;
    return entry.plugin;
}

} // namespace ticketplugin

// Returns 1 and fills info, or returns 0 and leaves info as it was.
qint32 KV4_GetPlgInfo(const QString &path, PlgInfo &info)
{
    const auto plugin = ticketplugin::loadPlugin(path);
    if (!plugin)
        return 0;
    info = plugin->info;
    return 1;
}

void KV4_SetPlgComment(const QString &path, QWidget *textBox)
{
    if (!textBox)
        return;
    const auto plugin = ticketplugin::loadPlugin(path);
    if (!plugin)
        return;
    // The notes are set as plain text, so markup in them is shown literally.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(textBox)) {
        plain->setPlainText(plugin->notes);
    } else if (auto *rich = qobject_cast<QTextEdit *>(textBox)) {
        rich->setPlainText(plugin->notes);
    } else if (auto *line = qobject_cast<QLineEdit *>(textBox)) {
        QString text = plugin->notes;
        // The pair must go first: replacing "\n" alone would leave the "\r" behind. "a\r\nb"
        // becomes "a b".
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line->setText(text);
    }
}

void KV4_SetCorpAddList(const QString &path, QComboBox *list)
{
    if (!list)
        return;
    // Names are appended; items already in the list stay, and a plug-in that fails to load adds
    // none.
    if (const auto plugin = ticketplugin::loadPlugin(path))
        list->addItems(plugin->companies);
}

void KV4_DrawSeiriken(const QString &path, QPainter &painter, const QString &stopName,
                      const QString &dateText, const QString &timeText, qint32 routeNumber,
                      qint16 ticketNumber, qint16 stopIndex, qint16 companyIndex)
{
    if (!painter.isActive())
        return;
    // This reference keeps the plug-in alive for the whole drawing, even if the cache drops it
    // meanwhile.
    const auto plugin = ticketplugin::loadPlugin(path);
    if (!plugin)
        return;
    ticketplugin::TicketInputs in;
    in.stopName = stopName;
    in.dateText = dateText;
    in.timeText = timeText;
    in.routeNumber = routeNumber;
    in.ticketNumber = ticketNumber;
    in.stopIndex = stopIndex;
    in.companyIndex = companyIndex;
    ticketplugin::drawTicket(*plugin, painter, in);
}
