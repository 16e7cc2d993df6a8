#pragma once

#include <QString>

#include <string>

namespace testsupport {

// Makes a folder one in which no file can be created, for as long as the object lives, and puts it
// back afterwards. The mode 0555 is enough for an ordinary user; the superuser ignores it, so for
// root the calling thread also gives up CAP_DAC_OVERRIDE (kept in the permitted set and taken back
// at the end), and where that is not enough the folder is made immutable. active() says whether a
// file really cannot be created; how() names the means, or why nothing worked.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString &folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    bool active() const { return m_active; }
    const std::string &how() const { return m_how; }

private:
    QString m_folder;
    bool m_active = false;
    bool m_droppedCapability = false;
    bool m_immutable = false;
    std::string m_how;
};

} // namespace testsupport
