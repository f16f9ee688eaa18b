/*
 * Drives the main window TForm1 end to end. It covers layout and captions, loading JPEGs from the
 * command line and from drops, and reordering through buttons, keys and the context menu. It also
 * covers preview sizing, dragging the output PDF out, shell calls, and the settings file read at
 * construction and written at close. Each fixture test builds a form over a temporary directory
 * holding the settings file, with a TRecordingShell whose Calls list is inspected. Form state is
 * checked through the widgets (ListBox1, Image1 geometry) and the Images model (PathList,
 * CurrentIndex), which must agree after every operation.
 */
#include "app/Unit1.h"

#include "AppTestSupport.h"
#include "app/AppInfo.h"
#include "app/DropSource.h"
#include "app/NewCtrls.h"
#include "app/Preview.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Returns the row texts from top to bottom; the rows show file names, not full paths.
std::vector<std::string> ListedNames(const TForm1& form) {
    std::vector<std::string> names;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        names.push_back(form.ListBox1->item(i)->text().toStdString());
    return names;
}

// The global position is mapped from the widget point, so local and global coordinates of the
// event agree.
void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, QPoint point) {
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Sends drag-enter before the drop, as a real drag does. The mime data lives on the stack and
// outlives both synchronous events.
void Drop(QWidget* form, const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &enter);
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &drop);
}

class Form : public testing::Test {
protected:
    // Arguments stand for the command line; the settings file sits in the temporary directory, so
    // no test touches a real one.
    std::unique_ptr<TForm1> Make(std::vector<std::string> arguments = {}) {
        return std::make_unique<TForm1>(Shell, Dir.file("pictobind.ini"), std::move(arguments));
    }
    // Writes a JPEG of the given pixel size and returns its full path.
    std::string Jpeg(const std::string& name, int width, int height) {
        testsupport::JpegFixture fixture;
        fixture.Width = width;
        fixture.Height = height;
        testsupport::WriteJpeg(Dir.file(name), fixture);
        return Dir.file(name);
    }

    TempDir Dir;
    TRecordingShell Shell;
};

} // namespace

TEST_F(Form, EveryComponentSitsAtItsPlaceWithItsCaption) {
    const auto form = Make();
    EXPECT_EQ(form->windowTitle(), "Pictobind");
    EXPECT_EQ(form->size(), QSize(490, 292));
    EXPECT_EQ(form->PageControl1->geometry(), QRect(0, 0, 489, 233));
    ASSERT_EQ(form->PageControl1->count(), 3);
    EXPECT_EQ(form->PageControl1->tabText(0), "編集");
    EXPECT_EQ(form->PageControl1->tabText(1), "設定");
    EXPECT_EQ(form->PageControl1->tabText(2), "Ａｂｏｕｔ");
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_EQ(form->Panel1->width(), 288);
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 200, 200));
    const struct {
        QToolButton* Button;
        QRect Geometry;
        const char* Caption;
    } buttons[] = {
        {form->SpeedButton6, {216, 8, 65, 25}, "戻る"},
        {form->SpeedButton7, {216, 40, 65, 25}, "進む"},
        {form->SpeedButton2, {216, 80, 65, 25}, "上へ"},
        {form->SpeedButton3, {216, 112, 65, 25}, "下へ"},
        {form->SpeedButton4, {216, 144, 65, 25}, "削除"},
        {form->SpeedButton5, {216, 176, 65, 25}, "クリア"},
        {form->SpeedButton1, {351, 252, 121, 33}, "作成"},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.Button->geometry(), b.Geometry) << b.Caption;
        EXPECT_EQ(b.Button->text(), QString::fromUtf8(b.Caption));
        EXPECT_TRUE(b.Button->autoRaise()) << b.Caption;
    }
    // This button sits on the form itself, not on a tab page.
    EXPECT_EQ(form->SpeedButton1->parentWidget(), form.get());
    EXPECT_EQ(form->CheckBox1->geometry(), QRect(16, 16, 249, 17));
    EXPECT_EQ(form->CheckBox1->text(), "関連付けされたアプリケーションを起動する");
    EXPECT_EQ(form->Label1->pos(), QPoint(24, 16));
    EXPECT_EQ(form->Label1->text(), "Quenlode");
    EXPECT_TRUE(form->Label1->font().bold() && form->Label1->font().underline());
    EXPECT_EQ(form->Label2->pos(), QPoint(24, 40));
    EXPECT_EQ(form->Label2->text().toStdString(), AppInfo::SupportEmail());
    EXPECT_EQ(form->Label3->pos(), QPoint(390, 176));
    EXPECT_EQ(form->Label3->text(), "2004 Ver0.11");
    EXPECT_EQ(form->Panel2->geometry(), QRect(8, 244, 233, 41));
    // The drag source offers copies only and shows no drag image, and the file drop is hooked to
    // the form.
    EXPECT_EQ(form->DropFileSource1->Dragtypes, TDragTypes{dtCopy});
    EXPECT_FALSE(form->DropFileSource1->ShowImage);
    EXPECT_EQ(form->FileDrop1->HookedWindow(), form.get());
}

TEST_F(Form, EveryCaptionHasItsGlyphsInTheWindowFont) {
    const auto form = Make();
    // Every code point of every caption must have a glyph in the window font; the last string is a
    // caption not read from a widget here.
    const QString captions[] = {
        form->PageControl1->tabText(0), form->PageControl1->tabText(1),
        form->PageControl1->tabText(2), form->SpeedButton1->text(),
        form->SpeedButton2->text(),     form->SpeedButton3->text(),
        form->SpeedButton4->text(),     form->SpeedButton5->text(),
        form->SpeedButton6->text(),     form->SpeedButton7->text(),
        form->CheckBox1->text(),        QString::fromUtf8("作成後ここからドラッグ")};
    const QFontMetrics metrics(form->font());
    for (const QString& caption : captions)
        for (const char32_t c : caption.toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(c))
                << caption.toStdString() << " lacks U+" << std::hex << unsigned(c);
}

// The arguments mix an absolute JPEG, a text file, a relative path through a missing "sub"
// directory, a missing file and a directory. Only the two JPEGs are listed, and extensions match
// in any case.
TEST_F(Form, CommandLineListsExistingJpegFilesAndPreviewsTheFirst) {
    const std::string a = Jpeg("a.JPG", 400, 300);
    Jpeg("c.jpeg", 300, 400);
    WriteFile(Dir.file("b.txt"), "text");
    const auto previous = std::filesystem::current_path();
    // Relative arguments are resolved against the current directory, so it is switched to Dir only
    // while the form is built and activated.
    std::filesystem::current_path(Dir.path());
    const auto form = Make({a, "b.txt", "./sub/../c.jpeg", "missing.jpg", Dir.path().string()});
    form->show();
    form->activateWindow();
    const bool active = QTest::qWaitForWindowActive(form.get());
    // The list is filled on activation; if the window does not become active here, FormActivate is
    // called directly.
    if (!active) form->FormActivate();
    std::filesystem::current_path(previous);

    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"a.JPG", "c.jpeg"}));
    // Stored paths are canonical, so the "./sub/../" prefix and any symlink in the temporary path
    // are resolved.
    EXPECT_EQ(form->Images.PathList[1],
              std::filesystem::canonical(Dir.path()).string() + "/c.jpeg");
    EXPECT_EQ(form->ListBox1->currentRow(), 0);
    EXPECT_EQ(form->Images.CurrentIndex, 0);
    // The 400x300 picture is previewed at 200x150.
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 200, 150));
    EXPECT_FALSE(form->Image1->pixmap().isNull());
}

TEST_F(Form, WithoutArgumentsTheListStaysEmpty) {
    const auto form = Make();
    form->FormActivate();
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_EQ(form->Images.CurrentIndex, -1);
}

// The directory, the .jpe file and the .png file are skipped, a duplicate is kept, and after every
// drop row 0 is selected and previewed.
TEST_F(Form, DroppedFilesAreFilteredAppendedAndTheFirstEntrySelected) {
    const std::string a = Jpeg("a.jpg", 400, 300);
    const std::string b = Jpeg("b.JPEG", 300, 400);
    WriteFile(Dir.file("x.jpe"), "x");
    WriteFile(Dir.file("p.png"), "x");
    const auto form = Make();
    Drop(form.get(), {a});
    form->ListBox1->setCurrentRow(0);
    Drop(form.get(), {b, Dir.path().string(), Dir.file("x.jpe"), Dir.file("p.png"), a});
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"a.jpg", "b.JPEG", "a.jpg"}));
    EXPECT_EQ(form->ListBox1->currentRow(), 0);

    // Nothing listable: entry 0 is still selected and previewed again.
    form->ListBox1->setCurrentRow(1);
    // Clearing the image first proves the empty drop previewed row 0 again.
    form->Image1->clear();
    Drop(form.get(), {Dir.file("p.png")});
    EXPECT_EQ(form->ListBox1->count(), 3);
    EXPECT_EQ(form->ListBox1->currentRow(), 0);
    EXPECT_FALSE(form->Image1->pixmap().isNull());
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 200, 150));
}

TEST_F(Form, ListButtonsReorderAndSelectThroughTheWidgets) {
    const std::string a = Jpeg("a.jpg", 400, 300);
    const std::string b = Jpeg("b.jpg", 300, 400);
    const std::string c = Jpeg("c.jpg", 300, 300);
    const auto form = Make();
    // Calling the handler directly adds files without any drag events.
    form->FileDrop1FileDrop(form->FileDrop1.get(), 3, {a, b, c}, 0, 0);

    form->SpeedButton7->click(); // forward: b shown
    EXPECT_EQ(form->ListBox1->currentRow(), 1);
    // b is 300x400, so the preview is 150x200.
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 150, 200));
    form->SpeedButton3->click(); // down: b moves to the end and stays shown
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"a.jpg", "c.jpg", "b.jpg"}));
    EXPECT_EQ(form->ListBox1->currentRow(), 2);
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 150, 200));
    form->SpeedButton6->click(); // back: c shown
    // c is 300x300, so the preview is 200x200.
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 200, 200));
    form->SpeedButton2->click(); // up: c first
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"c.jpg", "a.jpg", "b.jpg"}));
    EXPECT_EQ(form->ListBox1->currentRow(), 0);
    form->ListBox1->setCurrentRow(2); // the user picks b
    // Picking a row in the widget moves the model's CurrentIndex with it.
    EXPECT_EQ(form->Images.CurrentIndex, 2);
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 150, 200));
    form->SpeedButton4->click(); // delete the last: the new last is selected
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"c.jpg", "a.jpg"}));
    EXPECT_EQ(form->ListBox1->currentRow(), 1);
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 150, 200)) << "delete keeps the preview";
    form->SpeedButton5->click(); // clear
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_EQ(form->ListBox1->currentRow(), -1);
    EXPECT_EQ(form->Images.CurrentIndex, -1);
    form->SpeedButton4->click(); // delete on an empty list does nothing
    EXPECT_TRUE(form->Images.PathList.empty());
}

// The longer side becomes 200 and the shorter side is never rounded up: 40x21 gives 104, and
// 1x1000 gives a width of 0.
TEST(PreviewSize, LongerSideBecomes200) {
    const struct {
        int W, H;
        QSize Expected;
    } cases[] = {
        {400, 300, {200, 150}}, {300, 400, {150, 200}}, {300, 300, {200, 200}},
        {40, 21, {200, 104}},   {21, 40, {104, 200}},   {2592, 1944, {200, 150}},
        {1, 1000, {0, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewSize(c.W, c.H), c.Expected) << c.W << "x" << c.H;
}

TEST_F(Form, PreviewDecodesALargePhotoAtAboutThePreviewSize) {
    // Width and Height report the original 1600x1200, while the decoded image may be smaller but
    // still at least the preview size.
    const TPreviewPicture picture = LoadPreviewPicture(Jpeg("big.jpg", 1600, 1200), 200);
    EXPECT_EQ(picture.Width, 1600);
    EXPECT_EQ(picture.Height, 1200);
    EXPECT_GE(picture.Image.width(), 200);
    EXPECT_LE(picture.Image.width(), 400);
}

TEST_F(Form, AnUnreadablePreviewIsReportedAndTheOldPictureStays) {
    const std::string a = Jpeg("a.jpg", 400, 300);
    const std::string b = Jpeg("b.jpg", 300, 400);
    const auto form = Make();
    form->FileDrop1FileDrop(form->FileDrop1.get(), 2, {a, b}, 0, 0);
    WriteFile(b, "not a picture");
    TErrorCatcher errors;
    // b now holds text, so moving to it reports an error naming b. The selection still moves to
    // row 1, but a's 200x150 preview stays.
    form->SpeedButton7->click();
    ASSERT_EQ(errors.Texts.size(), 1u);
    EXPECT_NE(errors.Texts[0].find(b), std::string::npos) << errors.Texts[0];
    EXPECT_EQ(form->ListBox1->currentRow(), 1);
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 200, 150));

    std::filesystem::remove(a);
    form->SpeedButton6->click();
    ASSERT_EQ(errors.Texts.size(), 2u);
    // The error for a missing file quotes the path, appends the system reason, and ends with the
    // full stop of the error report.
    EXPECT_EQ(errors.Texts[1], "Cannot open file \"" + a + "\": No such file or directory.");
}

// A drag out needs exactly one of the left or right buttons, no Shift, Ctrl or Alt, and no
// double-click. The move must reach 10 pixels on x or y; 9 on both is too little. A start of
// (-1,-1) means no press was recorded.
TEST(DragOutGesture, NeedsOneButtonAloneAndTenPixels) {
    const QPoint start(20, 20);
    const struct {
        const char* Name;
        QPoint Start;
        TShiftState Shift;
        int X, Y;
        bool Expected;
    } cases[] = {
        {"left, 10 right", start, {ssLeft}, 30, 20, true},
        {"left, 10 up", start, {ssLeft}, 20, 10, true},
        {"right, 10 left", start, {ssRight}, 10, 20, true},
        {"left, 9 and 9", start, {ssLeft}, 29, 29, false},
        {"left, -9 and -9", start, {ssLeft}, 11, 11, false},
        {"left with shift", start, {ssLeft, ssShift}, 30, 20, false},
        {"left with ctrl", start, {ssLeft, ssCtrl}, 30, 20, false},
        {"left with alt", start, {ssLeft, ssAlt}, 30, 20, false},
        {"both buttons", start, {ssLeft, ssRight}, 30, 20, false},
        {"left and middle", start, {ssLeft, ssMiddle}, 30, 20, false},
        {"middle", start, {ssMiddle}, 30, 20, false},
        {"double-click", start, {ssLeft, ssDouble}, 30, 20, false},
        {"no button", start, {}, 30, 20, false},
        {"no press recorded", {-1, -1}, {ssLeft}, 30, 20, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragOutGesture(c.Start, c.Shift, c.X, c.Y), c.Expected) << c.Name;
}

TEST_F(Form, DraggingFromThePanelOffersTheLastPdfAsACopy) {
    const auto form = Make();
    QWidget* panel = form->Panel2;
    const auto press = [&](Qt::MouseButton button, Qt::KeyboardModifiers keys) {
        SendMouse(panel, QEvent::MouseButtonPress, button, button, keys, {20, 20});
    };
    const auto move = [&](Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, QPoint to) {
        SendMouse(panel, QEvent::MouseMove, Qt::NoButton, buttons, keys, to);
    };
    press(Qt::LeftButton, Qt::NoModifier);
    move(Qt::LeftButton, Qt::NoModifier, {40, 20});
    // Until DropFileSource1 has files, no gesture starts a drag.
    EXPECT_TRUE(Shell.Calls.empty()) << "no PDF written yet";

    form->DropFileSource1->Files = {"/out/a.pdf"};
    // Each of these three moves fails one rule: too short, Shift held, and two buttons.
    move(Qt::LeftButton, Qt::NoModifier, {29, 29});
    move(Qt::LeftButton, Qt::ShiftModifier, {40, 20});
    move(Qt::LeftButton | Qt::RightButton, Qt::NoModifier, {40, 20});
    EXPECT_TRUE(Shell.Calls.empty());
    move(Qt::LeftButton, Qt::NoModifier, {30, 20});
    press(Qt::RightButton, Qt::NoModifier);
    move(Qt::RightButton, Qt::NoModifier, {20, 10});
    // Two calls are expected: the left drag 10 to the right, and the right-button drag 10 up.
    ASSERT_EQ(Shell.Calls.size(), 2u);
    for (const auto& call : Shell.Calls) {
        EXPECT_EQ(call.Kind, "DoDragDrop");
        EXPECT_EQ(call.Owner, panel);
        EXPECT_EQ(call.Files, std::vector<std::string>{"/out/a.pdf"});
        EXPECT_EQ(call.Actions, Qt::DropActions(Qt::CopyAction));
    }
}

// The drag data is a text/uri-list with spaces and non-ASCII names as percent-escaped UTF-8, each
// line ending with CRLF.
TEST(DropSource, DragDataIsAUriListOfTheFiles) {
    const auto data = MakeFileDragData({"/out/a b.pdf", "/out/日本.pdf"});
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    EXPECT_EQ(data->data("text/uri-list").toStdString(),
              "file:///out/a%20b.pdf\r\nfile:///out/%E6%97%A5%E6%9C%AC.pdf\r\n");
}

TEST_F(Form, ShellCallsOfThePreviewAndTheLinks) {
    const std::string a = Jpeg("a b.jpg", 40, 21);
    const auto form = Make();
    form->FileDrop1FileDrop(form->FileDrop1.get(), 1, {a}, 0, 0);
    // A double-click on the preview opens the file with the form as owner; the two label clicks
    // open their links with no owner.
    SendMouse(form->Image1, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton,
              Qt::NoModifier, {5, 5});
    QTest::mouseClick(form->Label1, Qt::LeftButton);
    QTest::mouseClick(form->Label2, Qt::LeftButton);
    ASSERT_EQ(Shell.Calls.size(), 3u);
    EXPECT_EQ(Shell.Calls[0].Owner, form.get());
    EXPECT_EQ(Shell.Calls[0].Verb, "Open");
    EXPECT_EQ(Shell.Calls[0].Files, std::vector<std::string>{a});
    EXPECT_EQ(Shell.Calls[1].Owner, nullptr);
    EXPECT_EQ(Shell.Calls[1].Verb, "open");
    EXPECT_EQ(Shell.Calls[1].Files, std::vector<std::string>{AppInfo::MakerUrl()});
    EXPECT_EQ(Shell.Calls[2].Verb, "open");
    EXPECT_EQ(Shell.Calls[2].Files, std::vector<std::string>{"mailto:" + AppInfo::SupportEmail()});
    // The 40x21 picture is previewed at 200x104.
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 200, 104));
}

TEST_F(Form, SettingsPlaceTheWindowAndAreWrittenBackAtClose) {
    // Top is hexadecimal, Left negative, DoLaunch out of range, and [Mine] a section the program
    // does not use.
    WriteFile(Dir.file("pictobind.ini"),
              "[Pos]\nTop=0x20\nLeft=-1200\n[App]\nDoLaunch=5\n[Mine]\nk=v\n");
    auto form = Make();
    // 0x20 is read as 32, and the negative Left is kept.
    EXPECT_EQ(form->pos(), QPoint(-1200, 32));
    EXPECT_TRUE(form->CheckBox1->isChecked());
    // Any non-zero DoLaunch ticks the box and is stored as 1.
    EXPECT_EQ(form->Settings.DoLaunch, 1);
    form->show();
    form->move(15, 25);
    form->close();
    // Close writes the moved position and DoLaunch=1, and keeps the unknown section and its key.
    EXPECT_EQ(ReadFile(Dir.file("pictobind.ini")),
              "[Pos]\nTop=25\nLeft=15\n[App]\nDoLaunch=1\n[Mine]\nk=v\n");
}

TEST_F(Form, WithoutSettingsTheWindowOpensAtTheCornerUnticked) {
    auto form = Make();
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    EXPECT_FALSE(form->CheckBox1->isChecked());
    // Ticking the box updates Settings at once, not only at close.
    form->CheckBox1->setChecked(true);
    EXPECT_EQ(form->Settings.DoLaunch, 1);
    form->CheckBox1->setChecked(false);
    EXPECT_EQ(form->Settings.DoLaunch, 0);
    form->show();
    form->close();
    // With no file to start from, a blank line separates the written sections.
    EXPECT_EQ(ReadFile(Dir.file("pictobind.ini")), "[Pos]\nTop=0\nLeft=0\n\n[App]\nDoLaunch=0\n");
}

TEST_F(Form, AMaximisedWindowKeepsThePositionThatWasRead) {
    WriteFile(Dir.file("pictobind.ini"), "[Pos]\nTop=7\nLeft=9\n");
    auto form = Make();
    form->showMaximized();
    form->close();
    // A maximised window writes back the position read at start, not its maximised geometry.
    EXPECT_EQ(ReadFile(Dir.file("pictobind.ini")), "[Pos]\nTop=7\nLeft=9\n\n[App]\nDoLaunch=0\n");
}

TEST_F(Form, AFailingSettingsWriteIsReportedOnceAndTheWindowCloses) {
    WriteFile(Dir.file("file"), "");
    // A file stands where a directory is needed, so this settings path cannot be written.
    const std::string path = Dir.file("file") + "/pictobind.ini";
    TForm1 form(Shell, path, {});
    form.show();
    TErrorCatcher errors;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    // The close still succeeds, and one error is reported: the path, the message text, and the
    // full stop of the error report.
    EXPECT_EQ(errors.Texts, std::vector<std::string>{path + " に書き込めません."});
}

TEST_F(Form, DraggingAnEntryWithinTheListMovesItsPath) {
    const std::string a = Jpeg("a.jpg", 400, 300);
    const std::string b = Jpeg("b.jpg", 300, 400);
    const std::string c = Jpeg("c.jpg", 300, 300);
    const auto form = Make();
    form->FileDrop1FileDrop(form->FileDrop1.get(), 3, {a, b, c}, 0, 0);
    EXPECT_EQ(form->ListBox1->dragDropMode(), QAbstractItemView::InternalMove);

    // A drop within the list moves the row in the list box's model, as here.
    ASSERT_TRUE(form->ListBox1->model()->moveRow({}, 0, {}, 3)); // a to the end
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg"}));
    EXPECT_EQ(form->Images.PathList, (std::vector<std::string>{b, c, a}));
    // The moved row becomes current and is previewed, and the model's paths follow the rows.
    EXPECT_EQ(form->ListBox1->currentRow(), 2);
    EXPECT_EQ(form->Images.CurrentIndex, 2);
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 200, 150)) << "a is shown";

    ASSERT_TRUE(form->ListBox1->model()->moveRow({}, 1, {}, 0)); // c to the front
    EXPECT_EQ(form->Images.PathList, (std::vector<std::string>{c, b, a}));
    EXPECT_EQ(form->ListBox1->currentRow(), 0);
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 200, 200)) << "c is shown";

    // Files dragged in from outside over the list still join it.
    Drop(form->ListBox1->viewport(), {b});
    EXPECT_EQ(form->Images.PathList, (std::vector<std::string>{c, b, a, b}));
}

TEST_F(Form, DeleteAndCtrlArrowKeysWorkLikeTheButtons) {
    const std::string a = Jpeg("a.jpg", 40, 30);
    const std::string b = Jpeg("b.jpg", 40, 30);
    const std::string c = Jpeg("c.jpg", 40, 30);
    const auto form = Make();
    form->FileDrop1FileDrop(form->FileDrop1.get(), 3, {a, b, c}, 0, 0);
    QListWidget* list = form->ListBox1;
    list->setFocus();

    // Ctrl+Down moves the current entry down one row, and the selection goes with it.
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"b.jpg", "a.jpg", "c.jpg"}));
    EXPECT_EQ(list->currentRow(), 1);
    // The keypad modifier, as sent by keypad arrows, does not stop the move.
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg"}));
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier); // already last
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg"}));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"b.jpg", "a.jpg", "c.jpg"}));
    EXPECT_EQ(list->currentRow(), 1);

    // Plain arrows still only move the selection; Shift+Delete is not Delete.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(list->count(), 3);
    // Delete removes the current row, here b at row 0, from both the widget and PathList, and row
    // 0 stays selected.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(ListedNames(*form), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(form->Images.PathList, (std::vector<std::string>{a, c}));
    EXPECT_EQ(list->currentRow(), 0);
}

// In natural order case is ignored and digit runs compare as numbers, so page1 < Page2 < page10,
// and cover sorts first.
TEST_F(Form, ContextMenuSortsByFileNameInNaturalOrder) {
    std::vector<std::string> files;
    for (const char* name : {"page10.jpg", "Page2.jpg", "cover.jpg", "page1.jpg"})
        files.push_back(Jpeg(name, 8, 8));
    const auto form = Make();
    form->FileDrop1FileDrop(form->FileDrop1.get(), 4, files, 0, 0);
    form->ListBox1->setCurrentRow(1); // Page2.jpg
    EXPECT_EQ(form->ListBox1->contextMenuPolicy(), Qt::CustomContextMenu);
    ASSERT_EQ(form->PopupMenu1->actions().size(), 1);
    EXPECT_EQ(form->PopupMenu1->actions()[0], form->MenuItem1);
    EXPECT_EQ(form->MenuItem1->text(), "ファイル名で並べ替え");

    form->MenuItem1->trigger();
    EXPECT_EQ(ListedNames(*form),
              (std::vector<std::string>{"cover.jpg", "page1.jpg", "Page2.jpg", "page10.jpg"}));
    EXPECT_EQ(form->Images.PathList[2], files[1]);
    // The selection follows the selected file to its new row.
    EXPECT_EQ(form->ListBox1->currentRow(), 2) << "Page2.jpg stays selected";
}

TEST_F(Form, StatusLineShowsTheNumberOfImagesAndTheirSize) {
    const auto form = Make();
    // An empty list shows this fixed text.
    EXPECT_EQ(form->Label4->text(), "0 枚 · 0 B");
    EXPECT_TRUE(form->Label4->isVisibleTo(form->TabSheet1));
    const std::string a = Jpeg("a.jpg", 64, 48);
    const std::string b = Jpeg("b.jpg", 64, 48);
    const auto size = std::filesystem::file_size(a) + std::filesystem::file_size(b);
    form->FileDrop1FileDrop(form->FileDrop1.get(), 2, {a, b}, 0, 0);
    // The summary counts the listed images and adds up their file sizes in bytes.
    EXPECT_EQ(form->Label4->text().toStdString(), ListSummary(2, size));
    form->SpeedButton4->click();
    // After a delete, the summary shows one image and its size; a and b are written from the same
    // fixture.
    EXPECT_EQ(form->Label4->text().toStdString(), ListSummary(1, std::filesystem::file_size(a)));
    form->SpeedButton5->click();
    EXPECT_EQ(form->Label4->text(), "0 枚 · 0 B");
}
