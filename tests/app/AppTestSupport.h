#pragma once
// Test doubles and fixtures of the app tests: a shell that records its calls
// instead of starting programs, and a catcher for the standard error report.

#include "app/ShellServices.h"

#include <string>
#include <vector>

class QWidget;

struct TShellCall {
    std::string Kind; // "ShellExecute" or "DoDragDrop"
    QWidget* Owner = nullptr;
    std::string Verb;
    std::vector<std::string> Files; // the file opened, or the files dragged
    Qt::DropActions Actions;
};

class TRecordingShell final : public TShellServices {
public:
    void ShellExecute(QWidget* owner, const std::string& verb, const std::string& file) override;
    void DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data,
                    Qt::DropActions allowed) override;
    std::vector<TShellCall> Calls;
};

// Collects what the standard error report would show, for the lifetime of the object.
class TErrorCatcher {
public:
    TErrorCatcher();
    ~TErrorCatcher();
    TErrorCatcher(const TErrorCatcher&) = delete;
    TErrorCatcher& operator=(const TErrorCatcher&) = delete;
    std::vector<std::string> Texts;
};
