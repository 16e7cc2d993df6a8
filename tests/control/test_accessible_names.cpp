// Every control of the three windows that the operator can reach (buttons, boxes, lists, bars,
// text fields) has a name a screen reader can say: not empty, and not a glyph of a symbol font or
// a lone letter standing for a picture ("r" for the "×" of a symbol face).
#include "BoardFixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

bool operable(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || (w->focusPolicy() & Qt::TabFocus);
}

// A name says something when it holds more than one character, or one that is not a Latin
// letter, digit or punctuation (a single kanji or kana such as "■" or "系" is a word here).
bool meaningful(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    if (n.size() > 1)
        return true;
    const QChar c = n.front();
    return !(c.unicode() < 0x80 && (c.isLetter() || c.isPunct())) || c.isDigit();
}

class AccessibleNames : public BoardTest {};

TEST_F(AccessibleNames, EveryControlHasAMeaningfulName)
{
    QWidget *windows[] = {&ctl(), &panel(), &options()};
    int checked = 0;
    for (QWidget *window : windows) {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // Parts Qt makes inside a control (a combo box's view, a spin box's editor) speak for it.
            if (!operable(w) || w->parentWidget() == nullptr ||
                qobject_cast<QComboBox *>(w->parentWidget()) ||
                w->objectName().startsWith(QLatin1String("qt_")) ||
                w->parentWidget()->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (qobject_cast<QAbstractItemView *>(w) && w->window() != window)
                continue;
            ++checked;
            EXPECT_TRUE(meaningful(w->accessibleName()))
                << window->metaObject()->className() << ": " << w->metaObject()->className() << " \""
                << w->objectName().toStdString() << "\" named \"" << w->accessibleName().toStdString()
                << "\"";
        }
    }
    EXPECT_GT(checked, 50) << "the windows' controls were not found";
}

} // namespace
