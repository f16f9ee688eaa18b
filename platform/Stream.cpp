/*
 * Implements the byte streams that the writer produces its output through. TMemoryStream keeps
 * everything in a vector and a position. TFileStream gathers small writes in a 256 KiB buffer and
 * passes large ones straight to the descriptor. Position is always the count of bytes written to
 * the file plus the bytes still buffered. Copies from another file try the kernel's
 * copy_file_range first and fall back to the base class's pread loop. Each failure throws with the
 * path and the system's reason. Close, or the destructor, releases the descriptor exactly once.
 */
#include "platform/Stream.h"

#include "platform/Exception.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kCopyBlock = 1024 * 1024;

std::string WriteMessage(const std::string& path, int errorNumber)
{
    return "Cannot write file \"" + path + "\": " + SystemReason(errorNumber);
}

// The name under /proc by which a descriptor's file can be reached.
std::string SelfLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

} // namespace

void TStream::CopyFromFile(int fd, std::int64_t offset, std::int64_t count,
                           const std::string& path)
{
    // Sizes the block to the request when that is under 1 MiB, so a copy of a few bytes does not
    // allocate a whole megabyte.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(kCopyBlock))));
    while (count > 0) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(block.size())));
        const ssize_t got = pread(fd, block.data(), want, offset);
        // A read interrupted by a signal is retried at the same offset.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EReadError("Cannot read file \"" + path + "\": " + SystemReason(errno));
        // A read of zero bytes means the file ended before count bytes were read. Looping again
        // would never finish, so this throws.
        if (got == 0) throw EReadError("Cannot read file \"" + path + "\": the file became shorter");
        Write(block.data(), static_cast<std::size_t>(got));
        offset += got;
        count -= got;
    }
}

void TMemoryStream::Write(const void* data, std::size_t count)
{
    if (count == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // When the position is at the end, the bytes are appended in one step. Otherwise they
    // overwrite earlier bytes and may extend the buffer.
    if (Pos == Bytes.size()) {
        Bytes.insert(Bytes.end(), bytes, bytes + count);
    } else {
        if (Pos + count > Bytes.size()) Bytes.resize(Pos + count);
        std::memcpy(Bytes.data() + Pos, bytes, count);
    }
    Pos += count;
}

void TMemoryStream::SetPosition(std::int64_t position)
{
    if (position < 0) throw EWriteError("Cannot seek in memory stream: negative position");
    const auto pos = static_cast<std::size_t>(position);
    // Seeking past the end grows the buffer with zero bytes, so a later write there leaves a
    // zero-filled gap.
    if (pos > Bytes.size()) Bytes.resize(pos);
    Pos = pos;
}

void TMemoryStream::Clear()
{
    Bytes.clear();
    Pos = 0;
}

TFileStream::TFileStream(int fd, std::string path) : Fd(fd), Path(std::move(path))
{
    // Reserving up front means filling the buffer never reallocates, because Write never lets it
    // grow past kBufferSize.
    Buffer.reserve(kBufferSize);
}

TFileStream::TFileStream(TFileStream&& other) noexcept
    : Fd(other.Fd), Path(std::move(other.Path)), Buffer(std::move(other.Buffer)),
      FilePos(other.FilePos), KernelCopyWorks(other.KernelCopyWorks)
{
    // The moved-from stream gets -1, so its destructor does not close the descriptor now owned by
    // this one.
    other.Fd = -1;
}

TFileStream::~TFileStream()
{
    // A close error is lost here, so callers that need it call Close first. Close sets Fd to -1,
    // which makes this a no-op.
    if (Fd >= 0) ::close(Fd);
}

static int OpenFile(const std::string& path, int extraFlags)
{
    for (;;) {
        // O_CLOEXEC keeps the descriptor out of child processes. Mode 0666 is still reduced by the
        // umask.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

TFileStream TFileStream::Create(const std::string& path)
{
    const int fd = OpenFile(path, O_TRUNC);
    if (fd < 0)
        throw EFCreateError("Cannot create file \"" + path + "\": " + SystemReason(errno));
    return TFileStream(fd, path);
}

TFileStream TFileStream::CreateNew(const std::string& path)
{
    const int fd = OpenFile(path, O_EXCL);
    if (fd < 0)
        throw EFCreateError("Cannot create file \"" + path + "\": " + SystemReason(errno));
    return TFileStream(fd, path);
}

TFileStream TFileStream::CreateUnnamed(const std::string& folder, const std::string& shownName) {
    int fd;
    do {
        // O_TMPFILE takes a folder, not a file name, and makes a file there with no directory
        // entry.
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw EFCreateError("Cannot create file \"" + shownName + "\": " + SystemReason(errno));
    // LinkAs names the file through /proc; without it the file could never
    // get a name, so none is made.
    if (::access(SelfLink(fd).c_str(), F_OK) != 0) {
        // Saves errno before close, which could overwrite it, so the message gives the reason
        // access failed.
        const int reason = errno;
        ::close(fd);
        throw EFCreateError("Cannot create file \"" + shownName + "\": " + SystemReason(reason));
    }
    return TFileStream(fd, shownName);
}

void TFileStream::LinkAs(const std::string& path) {
    // Flushes first, so the file has all its bytes before it gets a name.
    Flush();
    // Linking the descriptor itself needs a privilege; its name under /proc
    // does not.
    if (::linkat(AT_FDCWD, SelfLink(Fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throw EFCreateError("Cannot create file \"" + path + "\": " + SystemReason(errno));
}

// Marked noreturn, so callers such as WriteThrough need no code after a failing check.
void TFileStream::Fail(int errorNumber) const
{
    throw EWriteError(WriteMessage(Path, errorNumber));
}

void TFileStream::WriteThrough(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        const ssize_t done = ::write(Fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) Fail(errno);
        // A write that stores nothing without an error would loop forever, so it is reported as a
        // full disk.
        if (done == 0) Fail(ENOSPC);
        bytes += done;
        count -= static_cast<std::size_t>(done);
        // FilePos advances by what the kernel accepted, and it always matches the descriptor's
        // offset after each write.
        FilePos += done;
    }
}

void TFileStream::Write(const void* data, std::size_t count)
{
    if (Fd < 0) Fail(EBADF);
    // With 200 KiB buffered, a 100 KiB write does not fit, so the buffer is flushed and the 100
    // KiB is buffered. A 300 KiB write is flushed through and written directly.
    if (Buffer.size() + count <= kBufferSize) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        Buffer.insert(Buffer.end(), bytes, bytes + count);
        return;
    }
    Flush();
    if (count >= kBufferSize) {
        WriteThrough(data, count);
    } else {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        Buffer.insert(Buffer.end(), bytes, bytes + count);
    }
}

void TFileStream::Flush()
{
    if (Buffer.empty()) return;
    // Swapping empties Buffer before writing. If WriteThrough throws, the unwritten bytes are
    // dropped, Buffer stays empty, and Position falls back to what reached the file.
    std::vector<std::uint8_t> pending;
    pending.swap(Buffer);
    WriteThrough(pending.data(), pending.size());
    pending.clear();
    // Swapping the cleared vector back keeps the reserved capacity for the next writes.
    Buffer.swap(pending);
}

std::int64_t TFileStream::Position() const
{
    // Buffered bytes count as written, so offsets taken from Position stay correct before a flush.
    return FilePos + static_cast<std::int64_t>(Buffer.size());
}

void TFileStream::SetPosition(std::int64_t position)
{
    Flush();
    // Flushing first writes the buffered bytes at the old offset before the descriptor moves.
    if (::lseek(Fd, position, SEEK_SET) < 0) Fail(errno);
    FilePos = position;
}

// The kernel copies between the files without the bytes passing through this
// process (or shares the blocks, on file systems that can). Where it cannot (files
// on different file systems, an output that is no regular file, an old kernel) or
// fails for any other reason, the rest goes through memory in large blocks, and
// that path names the file and the reason of a real failure.
void TFileStream::CopyFromFile(int fd, std::int64_t offset, std::int64_t count,
                               const std::string& path)
{
    if (Fd < 0) Fail(EBADF);
    Flush();
    // Once the kernel copy fails with an error, KernelCopyWorks stays false for the rest of this
    // stream's life. Later copies go straight to the memory path.
    while (count > 0 && KernelCopyWorks) {
        loff_t from = offset;
        // The source offset is passed by pointer, so the source descriptor's own offset is not
        // moved. The output uses Fd's offset, which advances like a write.
        const ssize_t done = ::copy_file_range(fd, &from, Fd, nullptr,
                                               static_cast<std::size_t>(count), 0);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            // 0 means the source ended early: the plain copy reports it.
            if (done < 0) KernelCopyWorks = false;
            break;
        }
        offset += done;
        count -= done;
        FilePos += done;
    }
    // Whatever the kernel did not copy goes through the base class, which either completes it or
    // throws naming path.
    if (count > 0) TStream::CopyFromFile(fd, offset, count, path);
}

void TFileStream::Sync()
{
    Flush();
    // fsync is repeated only while a signal interrupts it. Any other error throws.
    while (::fsync(Fd) != 0) {
        if (errno != EINTR) Fail(errno);
    }
}

void TFileStream::Close()
{
    if (Fd < 0) return;
    try {
        // When the flush fails, the descriptor is still closed and set to -1 before rethrowing.
        // The destructor therefore does not close it again, and the flush error is what the caller
        // sees.
        Flush();
    } catch (...) {
        ::close(Fd);
        Fd = -1;
        throw;
    }
    const int fd = Fd;
    // Fd is cleared before close, so even a failing close is never followed by a second close of
    // the same number.
    Fd = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
}
