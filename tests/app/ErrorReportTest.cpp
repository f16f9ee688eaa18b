/*
 * Checks how error texts reach the user: ErrorReportText's rule for a closing full stop, and an
 * exception thrown out of a widget's event handler reaching the error report (captured by
 * TErrorCatcher) without ending the program.
 */
#include "app/ErrorReport.h"

#include "AppTestSupport.h"
#include "platform/Exception.h"

#include <QWidget>

#include <gtest/gtest.h>

// The cases show that the full stop is added after a letter, "?" or "/". It is not added after
// ".", "!", "-", ",", a space, or to an empty text.
TEST(ErrorReport, AFullStopFollowsTextsEndingAfterTheFullStop) {
    const struct {
        const char* Message;
        const char* Shown;
    } cases[] = {
        {"File not found", "File not found."},
        {"Done.", "Done."},
        {"Why?", "Why?."},
        {"Stop!", "Stop!"},
        {"a -", "a -"},
        {"list,", "list,"},
        {"trailing space ", "trailing space "},
        {"x/", "x/."},
        {"/tmp/p.ini に書き込めません", "/tmp/p.ini に書き込めません."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorReportText(c.Message), c.Shown) << c.Message;
}

namespace {

class TThrowingWidget : public QWidget {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw EInvalidOperation("GetPage --the Page is nil");
        return QWidget::event(event);
    }
};

} // namespace

TEST(ErrorReport, AnErrorLeavingAnEventHandlerIsShownAndTheProgramGoesOn) {
    TErrorCatcher errors;
    TThrowingWidget widget;
    QEvent event(QEvent::User);
    QApplication::sendEvent(&widget, &event);
    // The second send checks that event handling still works after the first exception was
    // reported.
    QApplication::sendEvent(&widget, &event);
    EXPECT_EQ(errors.Texts, (std::vector<std::string>{"GetPage --the Page is nil.",
                                                      "GetPage --the Page is nil."}));
}
