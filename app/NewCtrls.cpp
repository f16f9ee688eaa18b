#include "app/NewCtrls.h"

#include "app/ErrorReport.h"
#include "platform/Exception.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}

TFileDrop::TFileDrop(QWidget* owner) : Owner(owner) {}

TFileDrop::~TFileDrop() {
    UnhookWindow();
}

void TFileDrop::SetAccept(bool value) {
    if (value == FAccept) return;
    FAccept = value;
    if (Hooked) Hooked->setAcceptDrops(value);
}

void TFileDrop::SetControl(QWidget* value) {
    UnhookWindow();
    disconnect(ControlWatch);
    FControl = value;
    if (value)
        ControlWatch = connect(value, &QObject::destroyed, this, &TFileDrop::ControlDestroyed);
    HookWindow();
}

void TFileDrop::Loaded() {
    if (!FControl) ApplyControl();
}

void TFileDrop::ApplyControl() {
    SetControl(FControl);
}

void TFileDrop::ControlDestroyed() {
    // The control's widget takes the hook with it; nothing is undone here.
    FControl = nullptr;
    FAccept = false;
}

QWidget* TFileDrop::Target() const {
    if (FControl) return FControl;
    if (Owner && Owner->isWindow()) return Owner;
    return nullptr;
}

void TFileDrop::HookWindow() {
    QWidget* target = Target();
    if (!target) throw Exception("Invalidate Window Handle in FileDrop");
    Hooked = target;
    target->installEventFilter(this);
    target->setAcceptDrops(FAccept);
}

void TFileDrop::UnhookWindow() {
    if (Hooked) Hooked->removeEventFilter(this);
    Hooked = nullptr;
}

bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Hooked.data()) return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFiles(drag->mimeData()).empty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        Guarded([&] { DoDropFiles(drop); });
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

void TFileDrop::DoDropFiles(QDropEvent* event) {
    if (!OnFileDrop) return;
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    const QPoint point = event->position().toPoint();
    OnFileDrop(this, static_cast<int>(files.size()), files, point.x(), point.y());
}
