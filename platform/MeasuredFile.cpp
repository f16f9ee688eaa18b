/*
 * Opens regular files for reading, remembers what a file looked like when it was measured, and
 * later reads it again only after checking that it is still that file. TReadFile opens without
 * waiting, refuses anything but a regular file and keeps the status seen at opening. TMeasuredFile
 * stores that status as an identity together with a hash of the header bytes read at load. CopyTo
 * and ReadAll each reopen the path and compare the fresh status with the stored identity, falling
 * back to size and head hash. After reading, they fstat again to catch writes made while the bytes
 * were read.
 */
#include "platform/MeasuredFile.h"

#include "platform/Exception.h"
#include "platform/Stream.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace {

[[noreturn]] void FailOpen(const std::string& path, const std::string& reason) {
    throw EFOpenError("Cannot open file \"" + path + "\": " + reason);
}

std::int64_t Nanoseconds(const timespec& time) {
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

std::size_t HashOf(const std::uint8_t* bytes, std::size_t size) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes), size));
}

} // namespace

// ---------------------------------------------------------------- TReadFile

TReadFile::TReadFile(const std::string& path) : FPath(path) {
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; the fstat type check below then
    // refuses such a file instead of reading it.
    FFd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (FFd < 0) FailOpen(path, SystemReason(errno));
    // Each failure closes the descriptor itself, because the destructor does not run when the
    // constructor throws; errno is saved first since close may overwrite it.
    if (fstat(FFd, &FStatus) != 0) {
        const int error = errno;
        close(FFd);
        FailOpen(path, SystemReason(error));
    }
    if (!S_ISREG(FStatus.st_mode)) {
        close(FFd);
        FailOpen(path, S_ISDIR(FStatus.st_mode) ? SystemReason(EISDIR) : "Not a regular file");
    }
}

TReadFile::~TReadFile() {
    close(FFd);
}

std::size_t TReadFile::ReadAt(std::uint8_t* target, std::size_t count, std::int64_t offset) const {
    std::size_t filled = 0;
    // pread reads at an explicit offset and may return fewer bytes than asked, so the loop
    // continues; EINTR retries, and 0 means end of file, the only case that returns less than
    // count.
    while (filled < count) {
        const ssize_t got =
            pread(FFd, target + filled, count - filled, offset + static_cast<std::int64_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EReadError("Cannot read file \"" + FPath + "\": " + SystemReason(errno));
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

std::vector<std::uint8_t> TReadFile::Read(std::int64_t offset, std::size_t count) const {
    // Example: asking for 1000 bytes where only 600 remain before the end gives a vector of 600.
    std::vector<std::uint8_t> bytes(count);
    bytes.resize(ReadAt(bytes.data(), count, offset));
    return bytes;
}

// ---------------------------------------------------------------- TFileIdentity

TFileIdentity TFileIdentity::Of(const struct stat& status) {
    TFileIdentity identity;
    identity.Device = status.st_dev;
    identity.Inode = status.st_ino;
    identity.Size = status.st_size;
    identity.ModifiedNs = Nanoseconds(status.st_mtim);
    identity.ChangedNs = Nanoseconds(status.st_ctim);
    return identity;
}

// ---------------------------------------------------------------- TMeasuredFile

TMeasuredFile::TMeasuredFile(const TReadFile& file, const std::uint8_t* head,
                             std::size_t headSize)
    : FPath(file.Path()), FIdentity(TFileIdentity::Of(file.Status())), FHeadSize(headSize),
      FHeadHash(HashOf(head, headSize)) {}

void TMeasuredFile::FailChanged() const {
    throw EReadError("Cannot read file \"" + FPath +
                     "\": the file has changed since it was loaded");
}

void TMeasuredFile::CheckUnchanged(const TReadFile& file) const {
    const TFileIdentity now = TFileIdentity::Of(file.Status());
    // Same size but another inode or other times, as after copying identical content over the
    // file, still passes when the first FHeadSize bytes hash the same; any size change fails at
    // once.
    if (now == FIdentity) return;
    if (now.Size != FIdentity.Size) FailChanged();
    const std::vector<std::uint8_t> head = file.Read(0, FHeadSize);
    if (head.size() != FHeadSize || HashOf(head.data(), head.size()) != FHeadHash) FailChanged();
}

// A file written to while it was read gives a mixture of old and new bytes.
void TMeasuredFile::CheckUnchangedWhileRead(const TReadFile& file) const {
    struct stat after {};
    if (fstat(file.Fd(), &after) != 0)
        throw EReadError("Cannot read file \"" + FPath + "\": " + SystemReason(errno));
    // Compared with the status taken when this TReadFile was opened, so a write between
    // CheckUnchanged and the end of the read is caught.
    if (!(TFileIdentity::Of(after) == TFileIdentity::Of(file.Status()))) FailChanged();
}

void TMeasuredFile::CopyTo(TStream& stream) const {
    // The path is reopened on every call, so no descriptor is held between load and write.
    const TReadFile file(FPath);
    CheckUnchanged(file);
    stream.CopyFromFile(file.Fd(), 0, FIdentity.Size, FPath);
    CheckUnchangedWhileRead(file);
}

std::vector<std::uint8_t> TMeasuredFile::ReadAll() const {
    const TReadFile file(FPath);
    CheckUnchanged(file);
    std::vector<std::uint8_t> bytes = file.Read(0, static_cast<std::size_t>(FIdentity.Size));
    // A shorter read than the measured size means the file shrank after it was opened.
    if (bytes.size() != static_cast<std::size_t>(FIdentity.Size)) FailChanged();
    CheckUnchangedWhileRead(file);
    return bytes;
}
