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

namespace {

// Whether the operator sees w where it is: its middle, or the middle of its left or right end (a
// check box's box, with a list set into its text), in its window, is w or one of its parts.
bool uncovered(QWidget *w)
{
    QWidget *window = w->window();
    const QRect r = w->rect();
    for (const QPoint p :
         {r.center(), QPoint(r.left() + 4, r.center().y()), QPoint(r.right() - 4, r.center().y())}) {
        QWidget *at = window->childAt(w->mapTo(window, p));
        if (at == w || (at != nullptr && w->isAncestorOf(at)))
            return true;
    }
    return false;
}

// What Tab can reach in a window, walking its focus chain as Qt does: visible, enabled controls
// that take the focus by Tab. Each of them must also be in sight, not behind another control.
TEST_F(AccessibleNames, TabReachesOnlyControlsInSight)
{
    const auto check = [](QWidget *window, const std::string &where) {
        int reachable = 0;
        QWidget *w = window->nextInFocusChain();
        for (int guard = 0; w != window && guard < 2000; ++guard, w = w->nextInFocusChain()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() ||
                w->focusProxy() != nullptr || w->window() != window)
                continue;
            ++reachable;
            EXPECT_TRUE(uncovered(w)) << where << ": " << w->metaObject()->className() << " \""
                                      << w->accessibleName().toStdString() << "\" is out of sight";
        }
        EXPECT_GT(reachable, 3) << where;
    };
    ctl().show();
    check(&ctl(), "control panel, keypad in front");
    ctl().Frame1_DblClick(1);
    check(&ctl(), "control panel, lists in front");
    options().show();
    for (int page = 0; page < static_cast<int>(options().Option1.size()); ++page) {
        options().Option1[static_cast<size_t>(page)]->click();
        check(&options(), "options page " + std::to_string(page));
    }
    options().hide();
}

} // namespace
