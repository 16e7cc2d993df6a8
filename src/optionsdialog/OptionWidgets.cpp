/*
 * Paints the dialog's special buttons and converts option values to and from the state of their
 * controls. Each paintEvent lets the style draw the button without its caption, then adds the
 * colour face or the wrapped caption itself. The value functions come in pairs, one reading and
 * one storing the same numbers. setCheckValue and setListIndex test the number before they touch
 * the control, so a Failure leaves it unchanged, while setOptionValue accepts any number.
 */
#include "optionsdialog/OptionWidgets.h"

#include "platform/Failure.h"
#include "platform/Colors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace optionsdialog {

ColorButton::ColorButton(QWidget *parent)
    : QPushButton(parent)
{
    setAutoFillBackground(false);
}

void ColorButton::setBackColor(quint32 bgr)
{
    // Dropping the top byte first makes the comparison below reliable: 0x01FFFFFF and 0x00FFFFFF
    // are the same colour.
    bgr &= 0x00FFFFFF;
    if (bgr == m_color)
        return;
    m_color = bgr;
    update();
}

void ColorButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Only the bevel is drawn, so a caption set on this button would not show.
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    // The face inside the bevel shows the colour.
    const QRect face =
        style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this).adjusted(1, 1, -1, -1);
    p.fillRect(face, platform::colorFromBgr(m_color));
    // The fill covers whatever focus mark the style would give, so one is drawn here. Growing the
    // face by the pixel it was shrunk by puts the mark just around the colour.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = face.adjusted(-1, -1, 1, 1);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

OptionPushButton::OptionPushButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    // Auto-exclusion works among buttons of one parent; once a button is in a QButtonGroup, the
    // group's own rule decides instead.
    setCheckable(true);
    setAutoExclusive(true);
}

void OptionPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Ideographic spaces in a caption mark where its lines break; longer lines wrap by themselves.
    const QString shown = opt.text.split(QChar(0x3000), Qt::SkipEmptyParts).join(QLatin1Char('\n'));
    // Only the style option's copy of the caption is cleared, so the style paints a bare button
    // and text() is unaffected.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    p.drawItemText(rect().adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(),
                   shown, QPalette::ButtonText);
}

WrapRadioButton::WrapRadioButton(const QString &caption, QWidget *parent)
    : QRadioButton(caption, parent)
{
}

void WrapRadioButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    opt.text.clear();
    p.drawControl(QStyle::CE_RadioButton, opt);
    const QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, this);
    // QRect::right() is the last pixel inside, hence the 1: an indicator 13 wide at 0 ends at 12,
    // and the caption starts at 13 plus the spacing.
    const int x =
        indicator.right() + 1 + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this);
    p.drawItemText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   palette(), isEnabled(), caption, QPalette::WindowText);
}

// Clicks on the second line of a wrapped caption must count too, so the whole widget is the
// target.
bool WrapRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

qint16 checkValue(const QCheckBox *box)
{
    // The stored numbers are not Qt's: Qt has 1 for partially checked and 2 for checked, so a cast
    // would swap them.
    switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::PartiallyChecked: return 2;
    case Qt::Checked: return 1;
    }
    return 0;
}

void setCheckValue(QCheckBox *box, qint16 value)
{
    switch (value) {
    case 0:
        // With tristate off, the user's clicks switch between 0 and 1 only; a box loaded with 2
        // can be clicked through all three states.
        box->setTristate(false);
        box->setCheckState(Qt::Unchecked);
        break;
    case 1:
        box->setTristate(false);
        box->setCheckState(Qt::Checked);
        break;
    case 2:
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        break;
    default: throw platform::Failure(platform::IndexOutOfRange);
    }
}

qint16 optionValue(const QAbstractButton *button)
{
    return button->isChecked() ? -1 : 0;
}

void setOptionValue(QAbstractButton *button, qint16 value)
{
    if (value != 0) {
        button->setChecked(true);
        return;
    }
    if (!button->isChecked())
        return;
    // An exclusive group refuses to unselect its selected button; lift that for the moment.
    QButtonGroup *group = button->group();
    // Either rule, the group's or the button's own, can block unselecting, so both are lifted and
    // then put back as they were.
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    if (group)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
    if (group)
        group->setExclusive(groupExclusive);
}

qint16 listIndex(const QComboBox *list)
{
    return static_cast<qint16>(list->currentIndex());
}

void setListIndex(QComboBox *list, qint16 index)
{
    // The test comes first because QComboBox would quietly turn a position past the end into no
    // selection. -1 is accepted even for an empty list.
    if (index < -1 || index >= list->count())
        throw platform::Failure(platform::IndexOutOfRange);
    list->setCurrentIndex(index);
}

} // namespace optionsdialog
