#pragma once
// The few controls of the main window that Qt lacks as such: views and panels
// that report clicks, double-clicks and mouse moves as plain callbacks with
// the button and key state. Every callback runs under the standard error report.

#include <QFrame>
#include <QLabel>

#include <functional>
#include <set>

enum TShiftFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = std::set<TShiftFlag>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The button and key state of a mouse event.
TShiftState ShiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                         bool doubleClick = false);

// An image view; with scaled contents it stretches its picture to its size.
class TImage : public QLabel {
public:
    explicit TImage(QWidget* parent);
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A label that reports clicks.
class TLabel : public QLabel {
public:
    TLabel(const QString& caption, QWidget* parent);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A panel with a lowered bevel, an optional centred caption and mouse events.
class TPanel : public QFrame {
public:
    TPanel(const QString& caption, QWidget* parent);
    std::function<void(TMouseButton Button, const TShiftState& Shift, int X, int Y)> OnMouseDown;
    std::function<void(const TShiftState& Shift, int X, int Y)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ReportPress(QMouseEvent* event, bool doubleClick);
    QString Caption;
};
