/*
 * Exercises TFileDrop, which hooks a form, or a control set later, for file drops and calls
 * OnFileDrop once per drop with the count, the local paths and the drop point. Events are sent
 * synchronously with QApplication::sendEvent, drag-enter before drop, and each handler call is
 * recorded as a TDrop. Loaded must run before drops arrive: it hooks the window and sets
 * acceptDrops when Accept is on. Further cases cover handler errors going to the error report,
 * switching and destroying the hooked control, and an owner that has a parent widget.
 */
#include "app/NewCtrls.h"

#include "AppTestSupport.h"
#include "platform/Exception.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds one OnFileDrop call; the -1 and null defaults show fields that were never filled.
struct TDrop {
    int Num = -1;
    std::vector<std::string> Files;
    int X = -1;
    int Y = -1;
    TFileDrop* Sender = nullptr;
};

std::unique_ptr<QMimeData> UriList(const std::vector<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(QList<QUrl>(urls.begin(), urls.end()));
    return data;
}

// Delivers a drop to the widget as the windowing system would (Qt delivers a
// drop only where the drag was let in); true when accepted.
bool DropOn(QWidget* widget, const QMimeData& data, QPoint point) {
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

bool DragEnters(QWidget* widget, const QMimeData& data) {
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // Copy and Move are both offered, so an accepted drag must also have narrowed the action to
    // Copy.
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
}

class FileDrop : public testing::Test {
protected:
    FileDrop() {
        Form.resize(200, 100);
        Target.OnFileDrop = [this](TFileDrop* sender, int num,
                                   const std::vector<std::string>& files, int x, int y) {
            Drops.push_back({num, files, x, y, sender});
        };
    }
    QWidget Form;
    // Declared after Form, so Target is built after its owner and destroyed before it.
    TFileDrop Target{&Form};
    std::vector<TDrop> Drops;
};

} // namespace

// The https URL is skipped, so Num counts only the three local files, which keep their order. The
// drop point arrives unchanged as X and Y.
TEST_F(FileDrop, OneEventPerDropWithTheLocalFilesInOrderAndThePoint) {
    Target.Loaded();
    EXPECT_EQ(Target.HookedWindow(), &Form);
    EXPECT_TRUE(Form.acceptDrops());
    const auto data = UriList({QUrl::fromLocalFile("/in/a b.jpg"), QUrl("https://x.example/y.jpg"),
                               QUrl::fromLocalFile("/in/日本.JPG"), QUrl::fromLocalFile("/in/c")});
    EXPECT_TRUE(DropOn(&Form, *data, QPoint(12, 34)));
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0].Num, 3);
    EXPECT_EQ(Drops[0].Files, (std::vector<std::string>{"/in/a b.jpg", "/in/日本.JPG", "/in/c"}));
    EXPECT_EQ(Drops[0].X, 12);
    EXPECT_EQ(Drops[0].Y, 34);
    EXPECT_EQ(Drops[0].Sender, &Target);
}

TEST_F(FileDrop, LongPathsArriveWhole) {
    Target.Loaded();
    // The path is 1 + 300 + 1 + 200 + 4 = 506 bytes, with a 300-character directory name, and must
    // arrive without being shortened.
    const std::string longPath = "/" + std::string(300, 'd') + "/" + std::string(200, 'f') + ".jpg";
    const auto data = UriList({QUrl::fromLocalFile(QString::fromStdString(longPath))});
    DropOn(&Form, *data, QPoint(0, 0));
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0].Files, std::vector<std::string>{longPath});
}

TEST_F(FileDrop, DragsOfLocalFilesAreAcceptedAsCopies) {
    Target.Loaded();
    EXPECT_TRUE(DragEnters(&Form, *UriList({QUrl::fromLocalFile("/in/a.jpg")})));
    EXPECT_FALSE(DragEnters(&Form, *UriList({QUrl("https://x.example/a.jpg")})));
    QMimeData text;
    text.setText("/in/a.jpg");
    // Plain text that looks like a path is not a file drag.
    EXPECT_FALSE(DragEnters(&Form, text));
}

TEST_F(FileDrop, WithoutAHandlerADropIsReleasedUnread) {
    // With no handler, the drop is still accepted.
    Target.OnFileDrop = nullptr;
    Target.Loaded();
    EXPECT_TRUE(DropOn(&Form, *UriList({QUrl::fromLocalFile("/in/a.jpg")}), QPoint(0, 0)));
}

TEST_F(FileDrop, AnErrorOfTheHandlerGoesToTheErrorReportAndTheNextDropWorks) {
    TErrorCatcher errors;
    Target.Loaded();
    Target.OnFileDrop = [](TFileDrop*, int, const std::vector<std::string>&, int, int) {
        throw Exception("cannot take these files");
    };
    const auto data = UriList({QUrl::fromLocalFile("/in/a.jpg")});
    // The drop is accepted even though the handler throws, and the error text gains its full stop
    // on the way to the report.
    EXPECT_TRUE(DropOn(&Form, *data, QPoint(0, 0)));
    EXPECT_EQ(errors.Texts, std::vector<std::string>{"cannot take these files."});
    Target.OnFileDrop = [this](TFileDrop*, int num, const std::vector<std::string>&, int, int) {
        Drops.push_back({num, {}, 0, 0, nullptr});
    };
    DropOn(&Form, *data, QPoint(0, 0));
    // Exactly one recorded call shows the drop after the error reached the new handler.
    EXPECT_EQ(Drops.size(), 1u);
}

TEST_F(FileDrop, AcceptRegistersAndUnregistersTheHookedWindow) {
    // SetAccept(false) before Loaded is kept, so hooking leaves drops off; after that, each
    // SetAccept switches the hooked window at once.
    Target.SetAccept(false);
    Target.Loaded();
    EXPECT_FALSE(Form.acceptDrops());
    Target.SetAccept(true);
    EXPECT_TRUE(Form.acceptDrops());
    Target.SetAccept(false);
    EXPECT_FALSE(Form.acceptDrops());
}

TEST_F(FileDrop, ANewControlUnhooksTheOldWindowFirst) {
    Target.Loaded();
    // Parented to the form, which deletes it, so it needs no explicit delete.
    QWidget* child = new QWidget(&Form); // owned by the form
    Target.SetControl(child);
    EXPECT_EQ(Target.HookedWindow(), child);
    EXPECT_TRUE(child->acceptDrops());
    const auto data = UriList({QUrl::fromLocalFile("/in/a.jpg")});
    DropOn(&Form, *data, QPoint(0, 0));
    EXPECT_TRUE(Drops.empty()) << "the form is no longer hooked";
    DropOn(child, *data, QPoint(0, 0));
    EXPECT_EQ(Drops.size(), 1u);
}

TEST_F(FileDrop, AFreedControlLeavesNoControlAndNoAccept) {
    auto child = std::make_unique<QWidget>(&Form);
    Target.SetControl(child.get());
    // Destroying the control must clear Control, Accept and HookedWindow together.
    child.reset();
    EXPECT_EQ(Target.Control(), nullptr);
    EXPECT_FALSE(Target.Accept());
    EXPECT_EQ(Target.HookedWindow(), nullptr);
}

TEST(FileDropOwner, AnOwnerThatIsNotAFormCannotBeHooked) {
    QWidget form;
    QWidget* child = new QWidget(&form); // owned by the form
    // The owner is a child widget, so Loaded throws this exact message and hooks nothing.
    TFileDrop target(child);
    try {
        target.Loaded();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalidate Window Handle in FileDrop");
    }
    EXPECT_EQ(target.HookedWindow(), nullptr);
}
