#include "platform/ReplaceFile.h"

#include "platform/Exception.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The file the content is meant for: the target of a symbolic link, so that
// the link stays a link.
std::string FinalPath(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const auto target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

std::string TemporaryName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    const std::string name = "." + path.filename().string() + "." + std::to_string(getpid()) + "." +
                             std::to_string(counter++) + "." + std::to_string(attempt) + ".tmp";
    return (path.parent_path() / name).string();
}

bool Exists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// The old file's permission bits go over to the new one: replacing a private
// file must not make it readable by others.
void KeepMode(const std::string& target, const std::string& temporary) {
    struct stat status;
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        ::chmod(temporary.c_str(), status.st_mode & 07777);
    }
}

// The file the content is written to before it takes the target's place:
// preferably one without a name, which vanishes by itself when the process is
// killed while writing; a named one beside the target where the file system
// has no unnamed files.
TFileStream CreateTemporary(const std::string& target, const std::string& shownName,
                            std::string& temporary) {
    const std::string folder = std::filesystem::path(target).parent_path().string();
    try {
        return TFileStream::CreateUnnamed(folder.empty() ? "." : folder, shownName);
    } catch (const EFCreateError&) {
    }
    for (unsigned attempt = 0;; ++attempt) {
        const std::string name = TemporaryName(target, attempt);
        try {
            TFileStream stream = TFileStream::CreateNew(name);
            temporary = name;
            return stream;
        } catch (const EFCreateError& e) {
            if (attempt < 100 && Exists(name)) continue;
            throw EFCreateError(ReplaceAll(e.message(), name, shownName));
        }
    }
}

// Gives an unnamed temporary file a name beside the target, for the rename.
void NameTemporary(TFileStream& stream, const std::string& target, const std::string& shownName,
                   std::string& temporary) {
    for (unsigned attempt = 0;; ++attempt) {
        const std::string name = TemporaryName(target, attempt);
        try {
            stream.LinkAs(name);
            temporary = name;
            return;
        } catch (const EFCreateError& e) {
            if (attempt < 100 && Exists(name)) continue;
            throw EFCreateError(ReplaceAll(e.message(), name, shownName));
        }
    }
}

// A file that may not be written (read-only, immutable, on a read-only file
// system) is not replaced behind its back by a rename in its folder.
void RefuseUnwritableTarget(const std::string& target, const std::string& path) {
    if (::access(target.c_str(), W_OK) == 0 || errno == ENOENT) return;
    throw EFCreateError("Cannot create file \"" + path + "\": " + SystemReason(errno));
}

} // namespace

void ReplaceFileWhole(const std::string& path, const std::function<void(TStream&)>& write) {
    const std::string target = FinalPath(path);
    RefuseUnwritableTarget(target, path);
    // Syncing before the rename keeps a crash of the system from putting a file
    // whose data never reached the disk in place of a good one. A new file has
    // nothing to protect, and waiting for the disk to write it would double the
    // time of a job that otherwise runs as fast as copying its files.
    const bool replacesAFile = Exists(target);
    std::string temporary; // its name, once it has one
    std::optional<TFileStream> stream = CreateTemporary(target, path, temporary);
    const auto discard = [&] {
        stream.reset();
        if (!temporary.empty()) ::unlink(temporary.c_str());
    };
    try {
        write(*stream);
        if (replacesAFile) stream->Sync();
        if (temporary.empty()) NameTemporary(*stream, target, path, temporary);
        KeepMode(target, temporary);
        stream->Close();
        if (std::rename(temporary.c_str(), target.c_str()) != 0) {
            const int reason = errno;
            throw EFCreateError("Cannot create file \"" + path + "\": " + SystemReason(reason));
        }
    } catch (const EFCreateError& e) {
        discard();
        throw EFCreateError(ReplaceAll(e.message(), temporary.empty() ? path : temporary, path));
    } catch (const EWriteError& e) {
        discard();
        throw EWriteError(ReplaceAll(e.message(), temporary.empty() ? path : temporary, path));
    } catch (...) {
        discard();
        throw;
    }
}
