/*
 * Adapts Qt mouse events to plain callbacks. Each control overrides a Qt event handler and then,
 * when its std::function is set, runs it through Guarded. ShiftStateOf turns Qt's button and
 * modifier flags into a TShiftState set, which the panel uses for both presses and moves.
 */
#include "app/Controls.h"

#include "app/ErrorReport.h"

#include <QMouseEvent>
#include <QPainter>

// For example, Ctrl held while the left button is down gives {ssCtrl, ssLeft}; a double-click adds
// ssDouble.
TShiftState ShiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                         bool doubleClick) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier) shift.insert(ssShift);
    if (modifiers & Qt::AltModifier) shift.insert(ssAlt);
    if (modifiers & Qt::ControlModifier) shift.insert(ssCtrl);
    if (buttons & Qt::LeftButton) shift.insert(ssLeft);
    if (buttons & Qt::RightButton) shift.insert(ssRight);
    if (buttons & Qt::MiddleButton) shift.insert(ssMiddle);
    if (doubleClick) shift.insert(ssDouble);
    return shift;
}

namespace {

// Any button other than right or middle, such as a side button, is reported as mbLeft.
TMouseButton MouseButtonOf(Qt::MouseButton button) {
    if (button == Qt::RightButton) return mbRight;
    if (button == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}

} // namespace

TImage::TImage(QWidget* parent) : QLabel(parent) {
    // Scaled contents stretch the picture to the label's size without keeping its aspect ratio.
    setScaledContents(true);
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (OnDblClick) Guarded(OnDblClick);
}

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the label, so a press dragged
    // off the label and released there is ignored.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        Guarded(OnClick);
}

TPanel::TPanel(const QString& caption, QWidget* parent) : QFrame(parent), Caption(caption) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // With no caption, only the frame is painted.
    if (Caption.isEmpty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, Caption);
}

// buttons() is the set held during the event, which for a press includes the pressed button;
// button() is the single button that caused it.
void TPanel::ReportPress(QMouseEvent* event, bool doubleClick) {
    if (!OnMouseDown) return;
    const QPoint point = event->position().toPoint();
    const TShiftState shift = ShiftStateOf(event->buttons(), event->modifiers(), doubleClick);
    Guarded([&] { OnMouseDown(MouseButtonOf(event->button()), shift, point.x(), point.y()); });
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    ReportPress(event, false);
}

// A double-click is reported as a second press carrying ssDouble; QFrame's own handler is not
// called.
void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    ReportPress(event, true);
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!OnMouseMove) return;
    const QPoint point = event->position().toPoint();
    // Moves never carry ssDouble.
    const TShiftState shift = ShiftStateOf(event->buttons(), event->modifiers());
    Guarded([&] { OnMouseMove(shift, point.x(), point.y()); });
}
