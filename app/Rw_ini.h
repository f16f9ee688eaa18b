#pragma once
// The settings file: the main window's position and the open-after-create
// choice, kept in an INI file across runs.

#include "platform/Exception.h"

#include <string>
#include <string_view>

// The INI writer's error; its text names the file that could not be written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// An integer as the INI reader converts it: "0x"/"0X" followed by hexadecimal
// digits (when the text is longer than the prefix), else a signed decimal
// number; anything else gives `defaultValue`.
int IniTextToInt(std::string_view text, int defaultValue);

// The executable's path with the extension ".ini". When the executable's folder
// cannot be written (an installed program), the file lives in the user's
// configuration folder instead: $XDG_CONFIG_HOME/pictobind/pictobind.ini, with
// ~/.config when the variable is unset or not absolute.
std::string SettingsFileFor(const std::string& executablePath, const char* xdgConfigHome,
                            const char* home);
// The same for the running program.
std::string DefaultSettingsFile();

// The values as the text of a settings file holds them; anything missing or
// unreadable gives 0, except AutoRotate (key "AutoRotate" in section "App":
// turn photos upright by their Exif orientation), which is on unless it reads 0.
struct TSettingsValues {
    int Top = 0;
    int Left = 0;
    int DoLaunch = 0;
    int AutoRotate = 1;
};
TSettingsValues ReadSettingsText(std::string_view text);
// The text with the values written into it: each key's line replaced in place,
// or added with its section; every other line stays as it is. AutoRotate gets
// a line only when it is off or the text has its key already, so the file of
// someone who never turned it off stays as it always was.
std::string WriteSettingsText(std::string_view text, const TSettingsValues& values);

class TSettings {
public:
    explicit TSettings(std::string fileName) : FileName(std::move(fileName)) {}

    // Reads the values; reading never fails (anything unreadable gives the
    // default).
    void LoadSettings();
    // Writes the values, keeping every other section and key of the file.
    // Throws EIniFileException "<path> に書き込めません" when the file cannot be
    // written; the file is then left as it was.
    void SaveSettings() const;

    const std::string& File() const { return FileName; }

    int Top = 0;
    int Left = 0;
    int DoLaunch = 0;
    int AutoRotate = 1; // 0 = keep photos as stored, 1 = turn them upright

private:
    std::string FileName;
};
