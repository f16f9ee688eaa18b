#pragma once
// The one output abstraction of the writer: a byte stream with a position.
// Offsets recorded in a PDF file come from Position(), never from counting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TStream {
public:
    virtual ~TStream() = default;

    // Writes all bytes or throws EWriteError; a short write never passes silently.
    virtual void Write(const void* data, std::size_t count) = 0;
    void Write(std::string_view text) { Write(text.data(), text.size()); }

    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;

    // Appends `count` bytes of an open file, starting at `offset`, at the current
    // position. Streams that can copy between files without a round trip through
    // memory override it. `path` only names the file in error messages.
    virtual void CopyFromFile(int fd, std::int64_t offset, std::int64_t count,
                              const std::string& path);
};

// The growable in-memory byte buffer, usable as a stream.
class TMemoryStream : public TStream {
public:
    void Write(const void* data, std::size_t count) override;
    using TStream::Write;
    std::int64_t Position() const override { return static_cast<std::int64_t>(Pos); }
    void SetPosition(std::int64_t position) override;

    const std::uint8_t* Memory() const { return Bytes.data(); }
    std::size_t Size() const { return Bytes.size(); }
    std::string_view View() const
    {
        return {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()};
    }
    std::string ToString() const { return std::string(View()); }
    void Clear();
    void Reserve(std::size_t capacity) { Bytes.reserve(capacity); }

private:
    std::vector<std::uint8_t> Bytes;
    std::size_t Pos = 0;
};

// A file opened for writing through one buffer. Every failure (open, write,
// flush, seek, sync, close) throws with the file's path and the system's reason.
class TFileStream : public TStream {
public:
    // Creates the file, or truncates an existing one (mode 0666 less the umask).
    static TFileStream Create(const std::string& path);
    // Creates a new file that must not exist yet (O_EXCL), for temporary files.
    static TFileStream CreateNew(const std::string& path);
    // Creates a file without a name in `folder` (O_TMPFILE): until LinkAs gives
    // it one, it vanishes with its data when it is closed or the process dies.
    // `shownName` stands for it in messages. Throws EFCreateError, also where
    // the file system has no unnamed files or /proc is missing (LinkAs needs it).
    static TFileStream CreateUnnamed(const std::string& folder, const std::string& shownName);

    TFileStream(TFileStream&& other) noexcept;
    TFileStream& operator=(TFileStream&&) = delete;
    ~TFileStream() override; // closes without reporting; call Close() to check

    void Write(const void* data, std::size_t count) override;
    using TStream::Write;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    void CopyFromFile(int fd, std::int64_t offset, std::int64_t count,
                      const std::string& path) override;

    void Flush();
    void Sync();  // Flush, then make the data durable (fsync)
    void Close(); // Flush and close, reporting any failure
    // Flushes and gives a file made by CreateUnnamed the name `path`, which
    // must not exist yet; throws EFCreateError naming `path`.
    void LinkAs(const std::string& path);
    const std::string& FileName() const { return Path; }

private:
    TFileStream(int fd, std::string path);
    void WriteThrough(const void* data, std::size_t count);
    [[noreturn]] void Fail(int errorNumber) const;

    int Fd = -1;
    std::string Path;
    std::vector<std::uint8_t> Buffer;
    std::int64_t FilePos = 0; // position of Buffer's first byte in the file
    bool KernelCopyWorks = true;
};
