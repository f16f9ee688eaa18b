// Photos turned upright by their Exif orientation in the window: the setting
// that turns it off, its check box, and the preview.

#include "app/Preview.h"
#include "app/Rw_ini.h"
#include "app/Unit1.h"

#include "AppTestSupport.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"
#include "support/UprightImage.h"

#include <QCheckBox>
#include <QFontMetrics>

#include <gtest/gtest.h>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

testsupport::RgbImage ToRgb(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    testsupport::RgbImage result;
    result.Width = rgb.width();
    result.Height = rgb.height();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = rgb.constScanLine(y);
        result.Pixels.insert(result.Pixels.end(), row, row + std::size_t(rgb.width()) * 3);
    }
    return result;
}

} // namespace

TEST(AutoRotateSetting, IsOnUnlessTheFileSaysZero) {
    const struct {
        const char* Text;
        int Expected;
    } cases[] = {
        {"", 1},
        {"[App]\nDoLaunch=1\n", 1},
        {"[App]\nAutoRotate=0\n", 0},
        {"[App]\nAutoRotate=1\n", 1},
        {"[app]\n autorotate = 0x0 \n", 0},
        {"[App]\nAutoRotate=abc\n", 1},
        {"[App]\nAutoRotate=\n", 1},
        {"[Pos]\nAutoRotate=0\n", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadSettingsText(c.Text).AutoRotate, c.Expected) << c.Text;
}

TEST(AutoRotateSetting, IsWrittenWhenOffOrAlreadyInTheFile) {
    const struct {
        const char* Text;
        int AutoRotate;
        const char* Expected;
    } cases[] = {
        {"", 1, "[Pos]\nTop=1\nLeft=2\n\n[App]\nDoLaunch=0\n"},
        {"", 0, "[Pos]\nTop=1\nLeft=2\n\n[App]\nDoLaunch=0\nAutoRotate=0\n"},
        {"[App]\nAutoRotate=0\n[Pos]\n", 1,
         "[App]\nAutoRotate=1\nDoLaunch=0\n[Pos]\nTop=1\nLeft=2\n"},
        {"[App]\nAutoRotate=7\n", 7, "[App]\nAutoRotate=7\nDoLaunch=0\n\n[Pos]\nTop=1\nLeft=2\n"},
    };
    for (const auto& c : cases) {
        TSettingsValues values{1, 2, 0, c.AutoRotate};
        EXPECT_EQ(WriteSettingsText(c.Text, values), c.Expected) << c.Text;
    }
}

TEST(AutoRotateSetting, CheckBoxFollowsTheFileAndIsWrittenBack) {
    TempDir dir;
    TRecordingShell shell;
    {
        TForm1 form(shell, dir.file("p.ini"), {});
        EXPECT_TRUE(form.CheckBox2->isChecked()) << "ticked without a settings file";
        EXPECT_EQ(form.CheckBox2->text(), "写真の向きを自動で補正する");
        EXPECT_EQ(form.CheckBox2->parentWidget(), form.TabSheet2);
        EXPECT_EQ(form.CheckBox2->geometry(), QRect(16, 40, 249, 17));
        const QFontMetrics metrics(form.CheckBox2->font());
        EXPECT_LE(metrics.horizontalAdvance(form.CheckBox2->text()) + 20, 249)
            << "the caption fits beside the box";
        form.CheckBox2->setChecked(false);
        EXPECT_EQ(form.Settings.AutoRotate, 0);
        form.close();
    }
    EXPECT_EQ(ReadFile(dir.file("p.ini")),
              "[Pos]\nTop=0\nLeft=0\n\n[App]\nDoLaunch=0\nAutoRotate=0\n");
    TForm1 again(shell, dir.file("p.ini"), {});
    EXPECT_FALSE(again.CheckBox2->isChecked());
    again.CheckBox2->setChecked(true);
    EXPECT_EQ(again.Settings.AutoRotate, 1);
}

class UprightPreview : public testing::TestWithParam<int> {};

// The preview shows each orientation as a viewer shows it, and the preview's
// box takes the turned picture's proportions.
TEST_P(UprightPreview, TurnsThePictureAsTheTagSays) {
    const int tag = GetParam();
    TempDir dir;
    testsupport::JpegSpec spec;
    spec.Width = 48;
    spec.Height = 32;
    spec.Orientation = tag;
    const std::string path = dir.file("p.jpg");
    testsupport::WriteJpeg(path, spec);
    const int shown = tag >= 1 && tag <= 8 ? tag : 1;
    const auto stored = testsupport::DecodeJpegFile(path);

    const TPreviewPicture upright = LoadPreviewPicture(path, 200);
    const auto difference =
        testsupport::CompareImages(ToRgb(upright.Image), testsupport::TurnUpright(stored, shown));
    ASSERT_TRUE(difference.SameSize);
    EXPECT_LT(difference.Mean, 2.0);
    const bool swaps = shown >= 5;
    EXPECT_EQ(QSize(upright.Width, upright.Height), swaps ? QSize(32, 48) : QSize(48, 32));

    const TPreviewPicture asStored = LoadPreviewPicture(path, 200, false);
    EXPECT_LT(testsupport::CompareImages(ToRgb(asStored.Image), stored).Mean, 2.0);
    EXPECT_EQ(QSize(asStored.Width, asStored.Height), QSize(48, 32));
}

INSTANTIATE_TEST_SUITE_P(Tags, UprightPreview, testing::Range(0, 10));

TEST(UprightPreview, TheWindowShowsAPortraitPhotoUprightUntilTheBoxIsCleared) {
    TempDir dir;
    testsupport::JpegSpec spec;
    spec.Width = 400;
    spec.Height = 300;
    spec.Orientation = 6;
    testsupport::WriteJpeg(dir.file("phone.jpg"), spec);
    TRecordingShell shell;
    TForm1 form(shell, dir.file("p.ini"), {});
    form.FileDrop1FileDrop(form.FileDrop1.get(), 1, {dir.file("phone.jpg")}, 0, 0);
    EXPECT_EQ(form.Image1->geometry(), QRect(1, 1, 150, 200));
    form.CheckBox2->setChecked(false);
    EXPECT_EQ(form.Image1->geometry(), QRect(1, 1, 200, 150));
    form.CheckBox2->setChecked(true);
    EXPECT_EQ(form.Image1->geometry(), QRect(1, 1, 150, 200));
}
