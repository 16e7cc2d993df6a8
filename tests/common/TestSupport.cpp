#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << b.toHex(' ').toStdString();
}

namespace testsupport {

QString saveArtifact(const QImage &image, const QString &name)
{
    const QString dir = QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/test-artifacts");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

QString tempFolder()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

QByteArray le16(int value)
{
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(value & 0xFF);
    b[1] = static_cast<char>((value >> 8) & 0xFF);
    return b;
}

} // namespace testsupport
