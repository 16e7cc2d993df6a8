// At start the display panel is painted before the control panel, and the control panel's paint
// follows it.
#include "BoardFixture.h"

#include "panel/Form1.h"

#include <QEvent>
#include <QTest>

namespace {

// Notes "panel" or "control" at each paint of the two windows.
class PaintOrder : public QObject {
public:
    PaintOrder(QWidget *panel, QWidget *control)
        : m_panel(panel)
    {
        panel->installEventFilter(this);
        control->installEventFilter(this);
    }

    QStringList order;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            order << (watched == m_panel ? QStringLiteral("panel") : QStringLiteral("control"));
        return false;
    }

private:
    QObject *m_panel;
};

class FirstPaintTest : public BoardTest {
protected:
    void prepareBoard(Board &b) override { paints = std::make_unique<PaintOrder>(&b.panel(), &b.control()); }
    void TearDown() override
    {
        paints.reset();
        BoardTest::TearDown();
    }

    std::unique_ptr<PaintOrder> paints;
};

TEST_F(FirstPaintTest, TheDisplayPanelPaintsFirstAndTheControlPanelFollows)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return paints->order.contains(QStringLiteral("control")); }, 5000));
    EXPECT_EQ(paints->order.first(), QStringLiteral("panel")) << paints->order.join(u' ').toStdString();
}

} // namespace
