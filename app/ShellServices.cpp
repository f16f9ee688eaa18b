#include "app/ShellServices.h"

#include <QDesktopServices>
#include <QDrag>
#include <QUrl>
#include <QWidget>

QUrl LocalFileUrl(const std::string& path) {
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"),
                             QUrl::StrictMode);
}

QUrl ShellUrl(const std::string& file) {
    if (!file.empty() && file.front() == '/') return LocalFileUrl(file);
    QUrl url(QString::fromStdString(file), QUrl::StrictMode);
    if (url.scheme().isEmpty()) return {};
    return url;
}

void TDesktopShell::ShellExecute(QWidget* /*owner*/, const std::string& /*verb*/,
                                 const std::string& file) {
    // As with the desktop's own "open", the outcome is not reported.
    const QUrl url = ShellUrl(file);
    if (url.isValid()) QDesktopServices::openUrl(url);
}

void TDesktopShell::DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data,
                               Qt::DropActions allowed) {
    // Qt wants the drag on the heap with a parent; the source widget owns it.
    auto* drag = new QDrag(source);
    drag->setMimeData(data.release());
    drag->exec(allowed, Qt::CopyAction);
}
