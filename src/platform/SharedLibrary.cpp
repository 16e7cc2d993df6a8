/*
 * Opens system libraries with dlopen, looks up their functions and keeps the first error as text,
 * whose emptiness is what ok() tests. loadLibraryOnce passes the soname through the replacement
 * table, opens the result, fills its function table and reports a failure from either step.
 */
#include "platform/SharedLibrary.h"

#include <QHash>

#include <cstdio>

#include <dlfcn.h>

namespace platform {

namespace {

// Test seam: sonames replaced at the first use. One user-interface thread sets them before any
// stack starts; the lock covers the stacks' own threads reading them.
std::mutex g_namesMutex;
// Callers hold g_namesMutex while they use the returned reference.
QHash<QString, QString> &replacedNames()
{
    static QHash<QString, QString> names;
    return names;
}

QString lastError()
{
    // Reading the message also clears it, so it is copied at once.
    const char *error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QString();
}

} // namespace

SharedLibrary::SharedLibrary(const char *soname)
    : m_name(QString::fromLocal8Bit(soname))
{
    dlerror();
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_failure = lastError();
        // Without some text here, ok() would report success for a null handle.
        if (m_failure.isEmpty())
            m_failure = m_name;
    }
}

void *SharedLibrary::symbol(const char *name)
{
    if (!m_handle)
        return nullptr;
    // A symbol may be null without an error; clearing first keeps an older message from being
    // taken as its cause.
    dlerror();
    void *address = dlsym(m_handle, name);
    if (!address && m_failure.isEmpty()) {
        m_failure = lastError();
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("%1: undefined symbol: %2").arg(m_name, QString::fromLatin1(name));
    }
    return address;
}

QString libraryFailureMessage(const SharedLibrary &library)
{
    return QStringLiteral("%1 を読み込めません（%2）").arg(library.name(), library.failure());
}

void reportLibraryFailure(const SharedLibrary &library)
{
    const QByteArray text = (libraryFailureMessage(library) + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

void setLibraryNameForTesting(const QString &soname, const QString &instead)
{
    std::lock_guard lock(g_namesMutex);
    if (instead.isEmpty())
        replacedNames().remove(soname);
    else
        replacedNames().insert(soname, instead);
}

QString libraryNameFor(const QString &soname)
{
    std::lock_guard lock(g_namesMutex);
    // A soname without a replacement comes back unchanged.
    return replacedNames().value(soname, soname);
}

} // namespace platform
