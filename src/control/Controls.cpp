/*
 * Implements four small widgets that keep Qt's standard behaviour and override only painting,
 * input handling or value mapping. The button repaints its own caption, the digit list turns wheel
 * movement into selection changes, and the frame turns background double-clicks into a signal. The
 * scroll bar works on negated numbers, and a separate accessibility adapter translates them back
 * for assistive technology. That adapter is created by a factory which the first scroll bar
 * registers with Qt.
 */
#include "control/Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>

WrapButton::WrapButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setAccessibleName(caption);
}

void WrapButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // With the text emptied, the style draws only the face and border; otherwise its unwrapped
    // caption would show beneath the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    QRect area = rect().adjusted(2, 2, -2, -2);
    if (isDown() || isChecked())
        area.translate(1, 1);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);

    // The style's focus mark is a thin highlight at the edge, lost on the coloured faces (and cut
    // off by the keys' rounded regions); a dotted frame inside, dark on a light face and light on
    // a dark one, shows which button has the keyboard focus on every face.
    if (option.state.testFlag(QStyle::State_HasFocus) &&
        option.state.testFlag(QStyle::State_KeyboardFocusChange)) {
        const QColor face = palette().color(QPalette::Button);
        QPen pen(face.lightness() >= 128 ? Qt::black : Qt::white);
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // drawRect() with a one-pixel pen reaches one pixel past the rectangle's width and height,
        // so insets of 3 and 4 leave an equal margin of three pixels on all sides.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

DigitList::DigitList(QWidget *parent)
    : QListWidget(parent)
{
    for (int d = 0; d <= 9; ++d)
        addItem(QString::number(d));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setCurrentRow(-1);
    clearSelection();
    // Connected after the initial deselection, so construction emits no Click().
    connect(this, &QListWidget::itemSelectionChanged, this, &DigitList::Click);
}

QString DigitList::selectedText() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

void DigitList::wheelEvent(QWheelEvent *event)
{
    // Only the sign counts: one wheel event moves one row however large its delta.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        stepSelection(delta > 0 ? -1 : 1);
    event->accept();
}

void DigitList::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    // One item per visible row, so that the list always shows exactly one digit.
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(viewport()->width(), viewport()->height()));
}

void DigitList::stepSelection(int delta)
{
    // With nothing selected, the start lies just outside the list: stepping down goes from -1 to
    // row 0, stepping up from 10 to row 9. At an end the clamp keeps the row, so the selection
    // does not change and no Click() follows.
    const int current = selectedItems().isEmpty() ? (delta > 0 ? -1 : count()) : row(selectedItems().first());
    const int next = std::clamp(current + delta, 0, count() - 1);
    setCurrentRow(next);
    scrollToItem(item(next), QAbstractItemView::PositionAtTop);
}

PickerFrame::PickerFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
}

void PickerFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click that a child ignores propagates to this frame, so the position is tested for
    // a child as well.
    if (event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr)
        emit DblClick();
    QFrame::mouseDoubleClickEvent(event);
}

namespace {

// Reports the bar's real value to assistive technology, with the right end as its minimum.
class ReversedScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ReversedScrollBarAccessible(ReversedScrollBar *bar)
        : QAccessibleWidget(bar, QAccessible::ScrollBar)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast moves the pointer to the second base class; returning plain this through void *
        // would give the caller the wrong subobject.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(bar()->Value());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return bar()->Value(); }
    void setCurrentValue(const QVariant &v) override { bar()->setShownValue(v.toInt()); }
    QVariant maximumValue() const override { return bar()->leftValue(); }
    QVariant minimumValue() const override { return bar()->rightValue(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    ReversedScrollBar *bar() const { return static_cast<ReversedScrollBar *>(widget()); }
};

QAccessibleInterface *reversedScrollBarFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ReversedScrollBar") && object->isWidgetType())
        return new ReversedScrollBarAccessible(static_cast<ReversedScrollBar *>(object));
    // Null lets Qt go on to its other factories for the remaining classes.
    return nullptr;
}

} // namespace

ReversedScrollBar::ReversedScrollBar(int leftValue, int rightValue, QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    // The static initialiser runs once, so all bars share one registered factory.
    static const bool installed = [] {
        QAccessible::installFactory(reversedScrollBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Negation makes the larger left value the minimum: for 100 to 10 the range is -100 to -10,
    // and one step right from -100 gives -99, read back as 99. leftValue must not be below
    // rightValue, or the range collapses to a single value.
    setRange(-leftValue, -rightValue);
    setSingleStep(1);
    setPageStep(1);
}
