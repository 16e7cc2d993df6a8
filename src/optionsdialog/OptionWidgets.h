#pragma once

#include <QPushButton>
#include <QRadioButton>
#include <QtGlobal>

class QAbstractButton;
class QCheckBox;
class QComboBox;

namespace optionsdialog {

// A push button whose background colour is the stored value of a colour option. The face is
// painted in that colour; the colour is kept as 0x00BBGGRR.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(QWidget *parent = nullptr);

    quint32 BackColor() const { return m_color; }
    void setBackColor(quint32 bgr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_color = 0;
};

// A checkable push button used as an option button of a group ("graphical style"). Its caption
// wraps inside the button; text() stays the exact caption.
class OptionPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit OptionPushButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An option button whose caption wraps onto several lines; text() stays the exact caption and a
// click anywhere on the button selects it.
class WrapRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit WrapRadioButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

// Option values in the form of their controls.
// Check box: 0 unchecked, 1 checked, 2 greyed; any other state throws Failure(IndexOutOfRange).
qint16 checkValue(const QCheckBox *box);
void setCheckValue(QCheckBox *box, qint16 value);
// Option button: -1 selected, 0 not. Storing 0 unselects the button even when it is the group's
// selected one, so a group can end with none selected.
qint16 optionValue(const QAbstractButton *button);
void setOptionValue(QAbstractButton *button, qint16 value);
// List position: 0-based, -1 for no selection; a position outside the list throws
// Failure(IndexOutOfRange).
qint16 listIndex(const QComboBox *list);
void setListIndex(QComboBox *list, qint16 index);

} // namespace optionsdialog
