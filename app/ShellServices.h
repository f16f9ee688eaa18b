#pragma once
// The desktop shell services: opening a file or link with the application the
// desktop associates with it, and dragging files out of a window. Everything
// goes through one replaceable object, so that tests can record the calls.

#include <QMimeData>
#include <Qt>

#include <memory>
#include <string>

class QUrl;
class QWidget;

class TShellServices {
public:
    virtual ~TShellServices() = default;

    // Opens `file` (an absolute local path, or a link such as "https://..." or
    // "mailto:...") with its associated application and returns without
    // waiting for it. `owner` is the window asking, or none for the desktop.
    virtual void ShellExecute(QWidget* owner, const std::string& verb, const std::string& file) = 0;

    // Runs a drag that offers `data` from `source`, allowing only `allowed`;
    // returns when the user drops or cancels.
    virtual void DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data,
                            Qt::DropActions allowed) = 0;
};

// The real desktop. A path or address is handed over as a URL, never through a
// shell or a command line, so no part of it can be run as a command.
class TDesktopShell final : public TShellServices {
public:
    void ShellExecute(QWidget* owner, const std::string& verb, const std::string& file) override;
    void DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data,
                    Qt::DropActions allowed) override;
};

// The URL that stands for `file`: a file URL for a local path, otherwise the
// text read strictly as a URL (invalid when it has no scheme).
QUrl ShellUrl(const std::string& file);
// The file URL of an absolute local path, byte for byte: every byte outside
// the plain URL characters percent-escaped, so that a name that is no UTF-8
// still names the same file.
QUrl LocalFileUrl(const std::string& path);
