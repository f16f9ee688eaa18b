/*
 * Routes error texts and notices to one process-wide presenter, or to a modal message box over the
 * active window when none is set. TApplication::notify also catches std::exception thrown from any
 * event handler and shows it instead of letting it leave the event loop.
 */
#include "app/ErrorReport.h"

#include "app/AppInfo.h"

#include <QMessageBox>

namespace {

// A function-local static, built on first use, so it exists before any caller reaches it.
TErrorPresenter& CurrentPresenter() {
    static TErrorPresenter presenter;
    return presenter;
}

void ShowMessageBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, QString::fromUtf8(AppInfo::Title), QString::fromLocal8Bit(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

std::string ErrorReportText(const std::string& message) {
    // Appends a full stop when the last byte ranks above '.': "Cannot open" becomes "Cannot
    // open.", while text that ends in '.', '!' or ')' stays as it is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void ShowErrorText(const std::string& message) {
    const std::string text = ErrorReportText(message);
    if (CurrentPresenter())
        CurrentPresenter()(text);
    else
        ShowMessageBox(QMessageBox::Critical, text);
}

// Notices are shown as given, with no full stop added, and with a warning icon.
void ShowNotice(const std::string& message) {
    if (CurrentPresenter())
        CurrentPresenter()(message);
    else
        ShowMessageBox(QMessageBox::Warning, message);
}

void ShowException(const std::exception& error) {
    ShowErrorText(error.what());
}

void SetErrorPresenter(TErrorPresenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // After an exception the event is reported as not handled.
    return false;
}
