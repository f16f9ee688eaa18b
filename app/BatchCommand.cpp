/*
 * Runs the conversion without a window. The arguments after --batch are parsed, then the help
 * request is checked, then the file names are filtered to those that may join the list, and
 * finally one TConversionJob writes the PDF inside a single try block. Every outcome maps to one
 * of three exit statuses. Reasons, skipped files and errors go to err with file names passed
 * through ShownSafely; only the path that was written goes to out.
 */
#include "app/BatchCommand.h"

#include "app/AppInfo.h"
#include "app/ConversionJob.h"
#include "app/ImageList.h"
#include "platform/SafeText.h"

#include <filesystem>
#include <optional>

namespace {

// The exit statuses promised by the usage text.
constexpr int kWritten = 0;
constexpr int kNothingWritten = 1;
constexpr int kUsageError = 2;

struct TBatchOptions {
    std::optional<std::string> Output;
    bool Quiet = false;
    bool NoRotate = false;
    bool Help = false;
    std::vector<std::string> Files;
};

// Fills `options`; returns an error text for a wrong command line.
std::optional<std::string> ParseArguments(const std::vector<std::string>& arguments,
                                          TBatchOptions& options) {
    // After "--", every argument is a file name, even one that starts with '-'.
    bool filesOnly = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument and a lone "-" count as file names; SkipReason words their refusal
        // later.
        if (filesOnly || argument.empty() || argument[0] != '-' || argument == "-") {
            options.Files.push_back(argument);
        } else if (argument == "--") {
            filesOnly = true;
        } else if (argument == "-o" || argument == "--output") {
            // The next argument is taken whatever it is, so "-o -q" names an output file "-q".
            // When the option is repeated, the last one wins.
            if (i + 1 == arguments.size()) return "option '" + argument + "' needs a file name";
            options.Output = arguments[++i];
        } else if (argument.rfind("--output=", 0) == 0) {
            // 9 is the length of "--output="; "--output=" alone leaves an empty name, which is
            // refused below.
            options.Output = argument.substr(9);
        } else if (argument == "-q" || argument == "--quiet") {
            options.Quiet = true;
        } else if (argument == "--no-rotate") {
            options.NoRotate = true;
        } else if (argument == "-h" || argument == "--help") {
            options.Help = true;
        } else {
            // Parsing stops at the first unknown option, so the options after it are never looked
            // at.
            return "unknown option '" + argument + "'";
        }
    }
    // This also catches -o followed by an empty argument.
    if (options.Output && options.Output->empty()) return "the output file name is empty";
    return std::nullopt;
}

// Why a file does not join the list, or nothing when it does.
std::optional<std::string> SkipReason(const std::string& path) {
    // An accepted file returns at once; the checks below only word the reason why a file was
    // refused.
    if (IsListableImage(path)) return std::nullopt;
    std::error_code error;
    // The error_code overload does not throw; a failed stat leaves a status for which exists() is
    // false.
    const auto status = std::filesystem::status(path, error);
    // status() follows links, so a dangling link looks missing; symlink_status looks at the link
    // itself to tell the two cases apart.
    if (!std::filesystem::exists(status))
        return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))
                   ? "a link to a file that does not exist"
                   : "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    return "not a .jpg or .jpeg file";
}

std::vector<std::string> AcceptedFiles(const std::vector<std::string>& arguments,
                                       std::ostream& err) {
    std::vector<std::string> accepted;
    for (const auto& argument : arguments) {
        // The list keeps the GetLongPath form of the name, while the message shows the argument as
        // typed.
        const std::string path = GetLongPath(argument);
        if (const auto reason = SkipReason(path))
            err << "pictobind: skipped " << ShownSafely(argument) << ": " << *reason << '\n';
        else
            accepted.push_back(path);
    }
    return accepted;
}

// The job's progress on a terminal: one line, rewritten in place.
class TTerminalProgress final : public TJobProgress {
public:
    // The progress line is written on the same stream as the other messages, so it must be gone
    // before they print.
    explicit TTerminalProgress(std::ostream& err) : Err(err) {}
    ~TTerminalProgress() override {
        // "\r" returns to the start of the line and the ANSI sequence ESC [ K erases to its end,
        // so the next text starts on a clean line.
        if (Shown) Err << "\r\x1b[K" << std::flush; // the line goes before anything follows
    }
    TTerminalProgress(const TTerminalProgress&) = delete;
    TTerminalProgress& operator=(const TTerminalProgress&) = delete;

    // Always returns true: the terminal never cancels the job.
    bool Progress(TJobStage stage, int done, int total) override {
        Err << (stage == TJobStage::jsReading ? "\rpictobind: reading files "
                                              : "\rpictobind: writing pages ")
            << done << '/' << total << "\x1b[K" << std::flush;
        Shown = true;
        return true;
    }

private:
    std::ostream& Err;
    bool Shown = false;
};

void ReportLeftOut(const std::vector<TLeftOutFile>& files, std::ostream& err) {
    for (const auto& file : files)
        err << "pictobind: left out " << ShownSafely(file.Path) << ": "
            << WithNameShownSafely(file.Reason, file.Path) << '\n';
}

void ReportIncomplete(const std::vector<std::string>& files, std::ostream& err) {
    for (const auto& file : files)
        err << "pictobind: incomplete " << ShownSafely(file)
            << ": the file ends before its picture does; only the part that arrived shows\n";
}

// An error of the job, naming the output file or one of the pictures.
std::string ShownError(const std::string& message, const std::string& output,
                       const std::vector<std::string>& files) {
    // Folds the output path, and then each input path in turn, into the message through
    // WithNameShownSafely.
    std::string shown = WithNameShownSafely(message, output);
    for (const auto& file : files)
        shown = WithNameShownSafely(std::move(shown), file);
    return shown;
}

} // namespace

int RunBatchCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    bool errIsTerminal) {
    TBatchOptions options;
    if (const auto error = ParseArguments(arguments, options)) {
        err << "pictobind: " << *error << "\nTry 'pictobind --help'.\n";
        return kUsageError;
    }
    if (options.Help) {
        out << AppInfo::Usage();
        return kWritten;
    }
    const std::vector<std::string> files = AcceptedFiles(options.Files, err);
    if (files.empty()) {
        err << "pictobind: no PDF written: no JPEG file (.jpg or .jpeg) was given\n";
        return kNothingWritten;
    }
    // value_or evaluates ChangeFileExt even when -o was given. Without -o, the output is derived
    // from the first accepted file with ".pdf".
    const std::string output = options.Output.value_or(ChangeFileExt(files.front(), ".pdf"));
    try {
        TConversionJob job;
        job.AutoRotate = !options.NoRotate;
        std::vector<TLeftOutFile> leftOut;
        {
            std::optional<TTerminalProgress> progress;
            // There is no progress display when err is not a terminal or with --quiet; the job
            // then gets nullptr.
            if (errIsTerminal && !options.Quiet) progress.emplace(err);
            leftOut = job.CreatePdf(files, output, progress ? &*progress : nullptr);
        }
        ReportLeftOut(leftOut, err);
        // These files were still put into the PDF; the message only warns that they are cut short.
        ReportIncomplete(job.IncompleteFiles, err);
    } catch (const ENoReadableFile& error) {
        ReportLeftOut(error.Files(), err);
        err << "pictobind: " << error.what() << '\n';
        return kNothingWritten;
    } catch (const std::exception& error) {
        err << "pictobind: no PDF written: " << ShownError(error.what(), output, files) << '\n';
        return kNothingWritten;
    }
    // --quiet hides the path too, so a script that needs it must leave the option out.
    if (!options.Quiet) out << output << '\n';
    return kWritten;
}
