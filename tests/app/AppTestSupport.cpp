/*
 * Records shell requests as TShellCall entries in Calls instead of carrying them out, and routes
 * error-report texts into Texts for as long as a TErrorCatcher lives.
 */
#include "AppTestSupport.h"

#include "app/DropSource.h"
#include "app/ErrorReport.h"

#include <QFile>
#include <QUrl>

void TRecordingShell::ShellExecute(QWidget* owner, const std::string& verb,
                                   const std::string& file) {
    Calls.push_back({"ShellExecute", owner, verb, {file}, {}});
}

void TRecordingShell::DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data,
                                 Qt::DropActions allowed) {
    TShellCall call{"DoDragDrop", source, "", {}, allowed};
    for (const QUrl& url : data->urls())
        call.Files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    Calls.push_back(call);
}

TErrorCatcher::TErrorCatcher() {
    SetErrorPresenter([this](const std::string& text) { Texts.push_back(text); });
}

TErrorCatcher::~TErrorCatcher() {
    // Removes the hook, whose lambda captures this, so no text reaches a destroyed catcher.
    SetErrorPresenter(nullptr);
}
