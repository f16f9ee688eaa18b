#pragma once
// The standard error report: every error that leaves an event handler ends
// here and is shown to the user, after which the program goes on.

#include <QApplication>

#include <exception>
#include <functional>
#include <string>

// The text as the report shows it: a full stop is appended when the text ends
// in a character that sorts after ".".
std::string ErrorReportText(const std::string& message);

// Shows the error (a message box titled with the program's title, with the
// error icon and an OK button) through the current presenter.
void ShowException(const std::exception& error);
void ShowErrorText(const std::string& message);
// Shows a notice that is not an error (a message box with the warning icon),
// through the same presenter.
void ShowNotice(const std::string& message);

// Replaces the message box, for tests; an empty function restores it.
// The presenter receives the text as shown (errors after ErrorReportText).
using TErrorPresenter = std::function<void(const std::string& text)>;
void SetErrorPresenter(TErrorPresenter presenter);

// Runs a handler; an error that leaves it goes to the report and no further.
template <class Handler> void Guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

// The application object: its event dispatch is the last place where an
// error leaving an event handler is caught and reported.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
