/*
 * Reads and writes the program's settings, the window position and two flags, as an INI file.
 * TIniText keeps the file as lines, so a write replaces or inserts only the lines of its keys.
 * ReadSettingsText and WriteSettingsText turn text into values and back without touching the disk.
 * TSettings wraps them with file access: reads are capped in size and tell a missing file from an
 * unreadable one. Saving rereads the current file so other content survives, then replaces the
 * file whole. SettingsFileFor picks the file's location.
 */
#include "app/Rw_ini.h"

#include "platform/ReplaceFile.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Values are cut to this many characters before they are parsed.
constexpr std::size_t kMaxValueLength = 2047;

struct TIniKey {
    const char* Section;
    const char* Key;
};
constexpr TIniKey kTop{"Pos", "Top"};
constexpr TIniKey kLeft{"Pos", "Left"};
constexpr TIniKey kDoLaunch{"App", "DoLaunch"};
constexpr TIniKey kAutoRotate{"App", "AutoRotate"};

// from_chars in base 16 takes no sign and no "0x" prefix, and it rejects a value over 32 bits as
// out of range. "FFFFFFFF" gives -1, and nine significant digits fail.
std::optional<int> ParseHex(std::string_view digits) {
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Eight digits wrap into the negative range, as the 32-bit reader does.
    return static_cast<int>(static_cast<std::int32_t>(value));
}

std::optional<int> ParseDecimal(std::string_view text) {
    // from_chars does not accept '+', so one is stripped. "+-5" is refused because stripping the
    // '+' would let "-5" pass. "+42" gives 42.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Trailing text such as "12a", or a value outside int, gives no value.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view Trim(std::string_view text) {
    // Space, tab and CR are trimmed. A line that is all blanks becomes empty.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold, so names match regardless of ASCII case.
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The text of an INI file as lines, edited in place: a write touches only the
// line of its key, so comments, blank lines and everything else stay as they are.
class TIniText {
public:
    explicit TIniText(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto end = bytes.find('\n');
            std::string_view line = bytes.substr(0, end);
            // A CR before the newline is dropped and remembered. Text() then ends every line with
            // CRLF if any line had one. A final newline adds no empty line, and empty input gives
            // no lines.
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
                Newline = "\r\n";
            }
            Lines.emplace_back(line);
            if (end == std::string_view::npos) break;
            bytes.remove_prefix(end + 1);
        }
    }

    std::optional<std::string_view> Read(const TIniKey& key) const {
        const auto line = FindKey(key);
        if (!line) return std::nullopt;
        const std::string_view text = Lines[*line];
        // FindKey returns only lines that contain '=', so find never misses here. The value is
        // everything after the first '=', trimmed: "Top = 12" reads "12".
        return Trim(text.substr(text.find('=') + 1));
    }

    void Write(const TIniKey& key, const std::string& value) {
        const std::string entry = std::string(key.Key) + "=" + value;
        if (const auto line = FindKey(key)) {
            // The whole line is rewritten, so "Top = 5" becomes "Top=5".
            Lines[*line] = entry;
        } else if (const auto section = FindSection(key.Section)) {
            // Inserted after the section's last line that is not blank, so a blank line before the
            // next section stays where it is.
            Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(EndOfSection(*section)),
                         entry);
        } else {
            // A missing section goes at the end, after one blank separator line unless the text
            // already ends with a blank line.
            if (!Lines.empty() && !Trim(Lines.back()).empty()) Lines.emplace_back();
            Lines.push_back(std::string("[") + key.Section + "]");
            Lines.push_back(entry);
        }
    }

    std::string Text() const {
        std::string text;
        for (const auto& line : Lines)
            text += line + Newline;
        return text;
    }

private:
    static std::optional<std::string_view> SectionName(std::string_view line) {
        line = Trim(line);
        if (line.empty() || line.front() != '[') return std::nullopt;
        const auto close = line.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // "[ Pos ] ;x" names "Pos". Text after ']' is ignored.
        return Trim(line.substr(1, close - 1));
    }

    std::optional<std::size_t> FindSection(std::string_view name) const {
        for (std::size_t i = 0; i < Lines.size(); ++i) {
            const auto section = SectionName(Lines[i]);
            // Only the first section with the name counts. Keys in a later section with the same
            // name are neither read nor written.
            if (section && SameName(*section, name)) return i;
        }
        return std::nullopt;
    }

    // The line after the section's last line that is not blank.
    std::size_t EndOfSection(std::size_t header) const {
        // Starting at the line after the header, so an empty section gets a new key right below
        // its header.
        std::size_t end = header + 1;
        for (std::size_t i = header + 1; i < Lines.size() && !SectionName(Lines[i]); ++i)
            if (!Trim(Lines[i]).empty()) end = i + 1;
        return end;
    }

    std::optional<std::size_t> FindKey(const TIniKey& key) const {
        const auto section = FindSection(key.Section);
        if (!section) return std::nullopt;
        // The search stops at the next section header and takes the first match. Lines without '='
        // are skipped, and ";Top=1" does not match because its name is ";Top".
        for (std::size_t i = *section + 1; i < Lines.size() && !SectionName(Lines[i]); ++i) {
            const std::string_view line = Lines[i];
            const auto equals = line.find('=');
            if (equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key.Key))
                return i;
        }
        return std::nullopt;
    }

    std::vector<std::string> Lines;
    std::string Newline = "\n";
};

// A missing file may be created by a save. An unreadable one makes the save fail instead.
enum class TReadResult { rrRead, rrMissing, rrUnreadable };

// A settings file holds a few short lines; anything this large is not one, and
// is neither read into memory nor replaced.
constexpr std::size_t kLargestSettingsFile = std::size_t(1) << 20;

TReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
    // O_NONBLOCK keeps opening a FIFO from hanging. Only a missing file (ENOENT) counts as
    // missing. Other failures, such as a denied permission, count as unreadable.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? TReadResult::rrMissing : TReadResult::rrUnreadable;
    struct stat status {};
    TReadResult result = TReadResult::rrRead;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) result = TReadResult::rrUnreadable;
    char block[4096];
    while (result == TReadResult::rrRead) {
        const ssize_t got = read(fd, block, sizeof block);
        // An interrupted read is retried. Reading stops at the first block that takes the total
        // past the cap. Bytes read before a failure are left in `bytes`, and callers discard them.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) result = TReadResult::rrUnreadable;
        if (got <= 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
        if (bytes.size() > kLargestSettingsFile) result = TReadResult::rrUnreadable;
    }
    close(fd);
    return result;
}

int ReadInteger(const TIniText& ini, const TIniKey& key) {
    const auto value = ini.Read(key);
    // A missing key reads 0, and so does an unparsable value.
    if (!value) return 0;
    return IniTextToInt(value->substr(0, kMaxValueLength), 0);
}

// The whole file is replaced in one step: a crash or a full disk never leaves
// half a file. A file we may not write stays as it is.
void ReplaceSettingsFile(const std::string& path, const std::string& bytes) {
    const fs::path target(path);
    // Missing folders are created. This form throws on failure, and SaveSettings turns that into
    // its own error.
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    std::error_code error;
    // An existing file without write permission is refused. When existence cannot be determined,
    // the file counts as absent and the replace goes ahead.
    if (fs::exists(target, error) && access(path.c_str(), W_OK) != 0) throw EWriteError(path);
    ReplaceFileWhole(path, [&](TStream& stream) { stream.Write(bytes); });
}

bool IsWritableFolder(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error) && access(folder.c_str(), W_OK) == 0;
}

} // namespace

int IniTextToInt(std::string_view text, int defaultValue) {
    std::optional<int> value;
    // The "0x" prefix needs at least one digit after it. "0x" alone goes the decimal way and
    // fails, giving the default. "0x1F" gives 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        value = ParseHex(text.substr(2));
    else
        value = ParseDecimal(text);
    return value.value_or(defaultValue);
}

std::string SettingsFileFor(const std::string& executablePath, const char* xdgConfigHome,
                            const char* home) {
    // "/opt/app/pictobind" gives "/opt/app/pictobind.ini", used when that folder is writable.
    const fs::path beside = fs::path(executablePath).replace_extension(".ini");
    if (IsWritableFolder(beside.parent_path())) return beside.string();

    fs::path config;
    // A relative XDG_CONFIG_HOME is ignored. With no HOME either, the path becomes the relative
    // ".config/pictobind/pictobind.ini".
    if (xdgConfigHome && fs::path(xdgConfigHome).is_absolute())
        config = xdgConfigHome;
    else
        config = fs::path(home ? home : "") / ".config";
    return (config / "pictobind" / "pictobind.ini").string();
}

std::string DefaultSettingsFile() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // Named after the program users start, which the window program sits beside
    // in a build folder.
    const fs::path program = executable.parent_path() / "pictobind";
    // If the link cannot be read, the bare name "pictobind" has an empty folder, which
    // IsWritableFolder rejects, so the config folder is chosen.
    return SettingsFileFor(error ? std::string("pictobind") : program.string(),
                           std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

TSettingsValues ReadSettingsText(std::string_view text) {
    const TIniText ini(text);
    TSettingsValues values;
    values.Top = ReadInteger(ini, kTop);
    values.Left = ReadInteger(ini, kLeft);
    values.DoLaunch = ReadInteger(ini, kDoLaunch);
    // A present but unparsable AutoRotate reads 1. An absent one keeps the default of
    // TSettingsValues.
    if (const auto autoRotate = ini.Read(kAutoRotate))
        values.AutoRotate = IniTextToInt(autoRotate->substr(0, kMaxValueLength), 1);
    return values;
}

std::string WriteSettingsText(std::string_view text, const TSettingsValues& values) {
    TIniText ini(text);
    ini.Write(kTop, std::to_string(values.Top));
    ini.Write(kLeft, std::to_string(values.Left));
    ini.Write(kDoLaunch, std::to_string(values.DoLaunch));
    // The default 1 is written only over a key that is already there, so a file without AutoRotate
    // gets no such line.
    if (values.AutoRotate != 1 || ini.Read(kAutoRotate))
        ini.Write(kAutoRotate, std::to_string(values.AutoRotate));
    return ini.Text();
}

void TSettings::LoadSettings() {
    std::string bytes;
    // Any read failure loads the values as from empty text.
    if (ReadWholeFile(FileName, bytes) != TReadResult::rrRead) bytes.clear();
    const TSettingsValues values = ReadSettingsText(bytes);
    Top = values.Top;
    Left = values.Left;
    DoLaunch = values.DoLaunch;
    AutoRotate = values.AutoRotate;
}

void TSettings::SaveSettings() const {
    // Built beforehand, so every failure below reports the same message with the file name.
    const EIniFileException failure(FileName + " に書き込めません");
    std::string bytes;
    // A file that exists but cannot be read is never replaced blindly.
    if (ReadWholeFile(FileName, bytes) == TReadResult::rrUnreadable) throw failure;
    // A missing file reads as empty and gets both sections created. An existing one keeps its
    // other lines.
    const std::string text = WriteSettingsText(bytes, {Top, Left, DoLaunch, AutoRotate});
    try {
        ReplaceSettingsFile(FileName, text);
    } catch (const std::exception&) {
        // Every exception from the replace, whether EWriteError or a filesystem error, becomes the
        // one EIniFileException.
        throw failure;
    }
}
