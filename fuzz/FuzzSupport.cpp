/*
 * Keeps two things for the life of the process, the message handler that the filter forwards to
 * and the scratch folder, and ends the run through require() on a file failure.
 */
#include "FuzzSupport.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

namespace fuzzsupport {

namespace {

QtMessageHandler g_defaultHandler = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_defaultHandler)
        g_defaultHandler(type, context, message);
}

} // namespace

void quietOffscreenNotices()
{
    // Without this guard a second call would store filterMessages as its own default, and it would
    // call itself without end.
    if (!g_defaultHandler)
        g_defaultHandler = qInstallMessageHandler(filterMessages);
}

QString scratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base =
            QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/miratos-fuzz-XXXXXX"));
        require(made->isValid());
        return made;
    }();
    return dir->path();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    require(file.write(bytes) == bytes.size());
    file.close();
    // close() flushes buffered bytes, so a write failure may first show here.
    require(file.error() == QFileDevice::NoError);
}

} // namespace fuzzsupport
