// Dropped files whose names are not plain ASCII, and file URLs that name no
// file on this computer.

#include "app/NewCtrls.h"
#include "app/ShellServices.h"

#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A text/uri-list as a file manager sends it: every byte outside the
// unreserved set percent-escaped.
std::string FileUrl(const std::string& path) {
    // Each byte is written as two hex digits taken from its high and low four bits, so a space
    // (0x20) becomes "%20" and the byte 0xE9 becomes "%E9"; bytes of a multibyte UTF-8 name are
    // escaped one by one.
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Reading the path as unsigned char keeps bytes of 0x80 and above non-negative, so c >> 4
    // indexes kHex within range.
    for (unsigned char c : path) {
        const bool plain =
            std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        url += plain ? std::string(1, char(c)) : std::string{'%', kHex[c >> 4], kHex[c & 15]};
    }
    return url;
}

// Every URL ends with CRLF, the last one too, as a text/uri-list carries it; an empty vector gives
// an empty payload.
std::unique_ptr<QMimeData> UriList(const std::vector<std::string>& urls) {
    std::string list;
    for (const auto& url : urls)
        list += url + "\r\n";
    auto data = std::make_unique<QMimeData>();
    data->setData("text/uri-list", QByteArray::fromStdString(list));
    return data;
}

} // namespace

// Each name is one case: spaces, quotes, shell syntax, multibyte UTF-8, a newline, a literal
// percent, a lone byte that is not valid UTF-8, and URL delimiters. After the round trip, the path
// must match the original byte for byte and in the same order.
TEST(DropRobustness, NamesArriveAsTheBytesOnTheDisk) {
    testsupport::TempDir dir;
    const std::vector<std::string> names = {
        "plain.jpg",      "with space.jpg",     "quote\"and'apostrophe.jpg",
        "$(touch x).jpg", "写真 1.jpg",         "two\nlines.jpg",
        "percent%41.jpg", "latin1 caf\xE9.jpg", "hash#question?.jpg",
    };
    std::vector<std::string> urls, paths;
    for (const auto& name : names) {
        paths.push_back(dir.file(name));
        // Each file is created, so the existence check at the end can hold.
        testsupport::WriteFile(paths.back(), "x");
        urls.push_back(FileUrl(paths.back()));
    }
    const TDroppedFiles dropped = ReadDroppedFiles(UriList(urls).get());
    EXPECT_EQ(dropped.Files, paths);
    EXPECT_TRUE(dropped.Refused.empty());
    for (const auto& path : dropped.Files)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST(DropRobustness, UrlsThatNameNoFileHereAreRefusedByName) {
    const auto data =
        UriList({"file://localhost/tmp/a.jpg", "file://server/share/b%0A.jpg",
                 "file:///tmp/nul%00.jpg", "http://example.com/c.jpg", "file:///tmp/d.jpg"});
    const TDroppedFiles dropped = ReadDroppedFiles(data.get());
    EXPECT_EQ(dropped.Files, (std::vector<std::string>{"/tmp/a.jpg", "/tmp/d.jpg"}));
    EXPECT_EQ(dropped.Refused,
              (std::vector<std::string>{
                  "Dropped file \"//server/share/b\\n.jpg\" refused: it is not on this computer",
                  "Dropped file \"/tmp/nul\\u0000.jpg\" refused: a file name cannot hold a NUL "
                  "character"}));
}

// The loop runs twice: once with a refused file beside a good one, and once with the refused file
// alone. When nothing is good, the handler still runs with an empty list, since delivered no
// longer holds "untouched".
TEST(DropRobustness, ADropWithRefusedFilesDeliversTheRestAndSaysWhy) {
    QWidget form;
    TFileDrop target(&form);
    std::vector<std::string> delivered;
    target.OnFileDrop = [&](TFileDrop*, int, const std::vector<std::string>& files, int, int) {
        delivered = files;
    };
    target.Loaded();
    TErrorCatcher errors;
    for (const bool withGoodFile : {true, false}) {
        // Both outputs are reset on each pass, so the second pass cannot pass on the first pass's
        // results.
        delivered = {"untouched"};
        errors.Texts.clear();
        std::vector<std::string> urls = {"file://server/x.jpg"};
        if (withGoodFile) urls.push_back("file:///tmp/y.jpg");
        const auto data = UriList(urls);
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "let in, so that the drop can say why";
        QDropEvent drop(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        EXPECT_EQ(delivered, withGoodFile ? std::vector<std::string>{"/tmp/y.jpg"}
                                          : std::vector<std::string>{});
        // The refusal text reaches the error report with a closing full stop, which the Refused
        // entry in the test above lacks.
        EXPECT_EQ(errors.Texts, std::vector<std::string>{
                                    "Dropped file \"//server/x.jpg\" refused: it is not on this "
                                    "computer."});
    }
}

// What the program hands to the desktop (a file to open, a file dragged out) is
// one URL that names the very file, whatever bytes its name holds, and that
// carries nothing a command line could split or run.
TEST(DropRobustness, PathsLeaveAsUrlsThatNameTheSameFile) {
    const std::vector<std::string> paths = {
        "/tmp/plain.pdf",
        "/tmp/with space.pdf",
        "/tmp/\"quoted\" 'name'.pdf",
        "/tmp/$(touch x)`y`;z&.pdf",
        "/tmp/写真.pdf",
        "/tmp/two\nlines.pdf",
        "/tmp/caf\xE9.pdf",
        "/tmp/percent%41#frag?q.pdf",
    };
    for (const auto& path : paths) {
        const QUrl url = LocalFileUrl(path);
        ASSERT_TRUE(url.isValid()) << path;
        const QByteArray encoded = url.toEncoded();
        EXPECT_TRUE(encoded.startsWith("file:///")) << path;
        // None of these characters may appear unescaped in the encoded URL, where a command line
        // could split on them or run them.
        for (const char unsafe : std::string(" \"'$`;&\n#?"))
            EXPECT_FALSE(encoded.contains(unsafe)) << path;
        // ShellUrl must give exactly the URL that LocalFileUrl gives for the same path.
        EXPECT_EQ(ShellUrl(path), url);
        auto data = std::make_unique<QMimeData>();
        data->setUrls({url});
        // The path is carried through setUrls and back through ReadDroppedFiles, and must arrive
        // unchanged.
        EXPECT_EQ(ReadDroppedFiles(data.get()).Files, std::vector<std::string>{path});
    }
    // The byte 0xE9 stays the single escape %E9 rather than being turned into UTF-8, and the space
    // and newline become %20 and %0A.
    EXPECT_EQ(LocalFileUrl("/tmp/caf\xE9 \n.pdf").toEncoded(), "file:///tmp/caf%E9%20%0A.pdf");
}
