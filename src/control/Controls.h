#pragma once

#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

// Small control kinds the control panel is built from.

// A push button whose caption wraps onto several lines when it is wider than the button,
// as the narrow graphical buttons of the control panel need ("データ戻し" in 43 pixels). Its
// keyboard focus mark contrasts with whatever colour its face has.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrapButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A one-line digit list: the items "0" .. "9", one row visible at a time. A click selects the
// row shown; the wheel and the arrow keys move the selection by one row. Click() is emitted
// whenever the selection changes.
class DigitList : public QListWidget {
    Q_OBJECT
public:
    explicit DigitList(QWidget *parent = nullptr);

    // The selected digit's text, empty when nothing is selected.
    QString selectedText() const;

signals:
    void Click();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stepSelection(int delta);
};

// A caption-less black frame that reports double-clicks on its own background (not on a child).
class PickerFrame : public QFrame {
    Q_OBJECT
public:
    explicit PickerFrame(QWidget *parent = nullptr);

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A horizontal scroll bar whose value falls from the left end to the right end (the left value
// is the larger one): moving right or clicking the right arrow lowers it by one. The underlying
// QScrollBar holds the negated value; Value() and the accessible value are the real one.
class ReversedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    ReversedScrollBar(int leftValue, int rightValue, QWidget *parent = nullptr);

    int Value() const { return -value(); }
    void setShownValue(int v) { setValue(-v); }
    int leftValue() const { return -minimum(); }
    int rightValue() const { return -maximum(); }
};
