#include "app/NewCtrls.h"

#include "app/ErrorReport.h"
#include "platform/Exception.h"
#include "platform/SafeText.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The path of a file URL byte for byte: percent escapes are undone into the
// bytes they stand for, so that a name that is no UTF-8 arrives as the disk
// has it rather than with replacement characters in it.
std::string PathBytes(const QUrl& url) {
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

bool OnThisComputer(const QUrl& url) {
    const QString host = url.host();
    return host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0;
}

std::string Refusal(const std::string& shown, const std::string& reason) {
    return "Dropped file \"" + ShownSafely(shown) + "\" refused: " + reason;
}

} // namespace

TDroppedFiles ReadDroppedFiles(const QMimeData* data) {
    TDroppedFiles dropped;
    if (!data || !data->hasUrls()) return dropped;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const std::string path = PathBytes(url);
        // A file on another machine ("file://server/x.jpg") would otherwise be
        // looked for under the same path here.
        if (!OnThisComputer(url))
            dropped.Refused.push_back(
                Refusal("//" + url.host().toStdString() + path, "it is not on this computer"));
        else if (path.find('\0') != std::string::npos)
            dropped.Refused.push_back(Refusal(path, "a file name cannot hold a NUL character"));
        else
            dropped.Files.push_back(path);
    }
    return dropped;
}

std::vector<std::string> DroppedFiles(const QMimeData* data) {
    return ReadDroppedFiles(data).Files;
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
        const TDroppedFiles dropped = ReadDroppedFiles(drag->mimeData());
        // Files that will be refused are let in too, so that the drop says why.
        if (dropped.Files.empty() && dropped.Refused.empty()) {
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
    const TDroppedFiles dropped = ReadDroppedFiles(event->mimeData());
    const QPoint point = event->position().toPoint();
    OnFileDrop(this, static_cast<int>(dropped.Files.size()), dropped.Files, point.x(), point.y());
    if (dropped.Refused.empty()) return;
    std::string message;
    for (const std::string& line : dropped.Refused)
        message += (message.empty() ? "" : "\n") + line;
    throw Exception(message);
}
