#include "platform/SafeText.h"

#include <gtest/gtest.h>

TEST(SafeText, NamesBecomeOneLineOfPlainCharacters) {
    const struct {
        std::string Text;
        std::string Shown;
    } cases[] = {
        {"photo 1.jpg", "photo 1.jpg"},
        {"写真 (1).jpg", "写真 (1).jpg"},
        {"$(rm -rf ~)'.jpg", "$(rm -rf ~)'.jpg"},
        {"two\nlines.jpg", "two\\nlines.jpg"},
        {"cr\rtab\t.jpg", "cr\\rtab\\t.jpg"},
        {"say \"cheese\".jpg", "say \\\"cheese\\\".jpg"},
        {"back\\slash.jpg", "back\\\\slash.jpg"},
        {"\x1B[31mred\x1B[0m.jpg", "\\u001B[31mred\\u001B[0m.jpg"},
        {std::string("nul\0byte", 8), "nul\\u0000byte"},
        {"del\x7F.jpg", "del\\u007F.jpg"},
        {"csi\xC2\x9B"
         "2J.jpg",
         "csi\\u009B2J.jpg"},
        {"gpj.\xE2\x80\xAEtxt", "gpj.\\u202Etxt"},
        {"latin1 caf\xE9.jpg", "latin1 caf\\xE9.jpg"},
        {"cut \xE5\x86", "cut \\xE5\\x86"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"emoji \xF0\x9F\x93\xB7", "emoji \xF0\x9F\x93\xB7"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownSafely(c.Text), c.Shown) << c.Shown;
}

TEST(SafeText, AMessageShowsTheNameItHoldsSafely) {
    const std::string name = "/p/two\nlines \"$(x)\".jpg";
    // Both copies of the name in the message are escaped; a plain name or a message that does not
    // hold the name leaves the text as it was.
    EXPECT_EQ(WithNameShownSafely("Cannot read file \"" + name + "\": " + name + " is empty", name),
              "Cannot read file \"/p/two\\nlines \\\"$(x)\\\".jpg\": "
              "/p/two\\nlines \\\"$(x)\\\".jpg is empty");
    EXPECT_EQ(WithNameShownSafely("plain /p/a.jpg stays", "/p/a.jpg"), "plain /p/a.jpg stays");
    EXPECT_EQ(WithNameShownSafely("no name here", "a\nb"), "no name here");
}
