#include "platform/Fonts.h"

#include <QFont>
#include <QString>

namespace platform {

void installFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The Japanese faces the layouts name, served by the IPA fonts.
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

} // namespace platform
