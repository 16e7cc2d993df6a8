/*
 * Takes write access to a folder away by up to three means, one after the other, and decides by
 * really creating a file whether the next one is needed. The destructor undoes the means that took
 * effect. The capability belongs to the calling thread, so the object has to be destroyed on the
 * thread that made it.
 */
#include "UnwritableFolder.h"

#include <QFile>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Whether a file can be created in folder now (created and removed again).
bool canCreateIn(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.unwritable-probe"));
    // O_EXCL refuses an existing file, so success means a new entry was made, which needs write
    // permission on the folder itself.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// Sets or clears CAP_DAC_OVERRIDE in the calling thread's effective set.
bool setDacOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface holds 64 capability bits in two blocks of 32, hence two elements.
    // The pid 0 in the header means the calling thread.
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bit = 1u << CAP_DAC_OVERRIDE;
    if (on) {
        // The kernel lets a thread raise only what its permitted set holds. Clearing touches the
        // effective set alone, so the bit can be raised again later.
        if ((data[0].permitted & bit) == 0)
            return false;
        data[0].effective |= bit;
    } else {
        data[0].effective &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

bool setImmutable(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags are read first and changed by one bit, so the folder's other attributes
        // survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

UnwritableFolder::UnwritableFolder(const QString &folder)
    : m_folder(folder)
{
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    m_how = "mode 0555";
    if (canCreateIn(folder)) {
        m_droppedCapability = setDacOverride(false);
        m_how = "mode 0555 without CAP_DAC_OVERRIDE";
    }
    if (canCreateIn(folder)) {
        m_immutable = setImmutable(folder, true);
        m_how = "immutable folder";
    }
    m_active = !canCreateIn(folder);
    if (!m_active)
        m_how = "no way to make a folder unwritable here: mode 0555, dropping CAP_DAC_OVERRIDE and the "
                "immutable flag all left it writable";
}

UnwritableFolder::~UnwritableFolder()
{
    // The immutable flag goes first: while it is set, the mode below cannot be changed either.
    if (m_immutable)
        setImmutable(m_folder, false);
    if (m_droppedCapability)
        setDacOverride(true);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace testsupport
