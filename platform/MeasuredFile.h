#pragma once
// Files that are measured once and read again later: a picture learns its size
// from the first part of its file when it is loaded, and its bytes are copied
// into the document only when the document is written. Between the two moments
// the file may change; what was measured tells whether it is still the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

class TStream;

// A regular file open for reading. Opening never waits (a FIFO with no writer,
// a device) and anything but a regular file is refused at once: EFOpenError
// "Cannot open file \"path\": reason".
class TReadFile {
public:
    explicit TReadFile(const std::string& path);
    ~TReadFile();
    TReadFile(const TReadFile&) = delete;
    TReadFile& operator=(const TReadFile&) = delete;

    int Fd() const { return FFd; }
    const std::string& Path() const { return FPath; }
    // The file's status when it was opened.
    const struct stat& Status() const { return FStatus; }
    std::int64_t Size() const { return FStatus.st_size; }

    // Reads `count` bytes from `offset` on; fewer only where the file ends.
    // EReadError names the file and the reason.
    std::size_t ReadAt(std::uint8_t* target, std::size_t count, std::int64_t offset) const;
    // The bytes from `offset` to the end of the file, at most `count` of them.
    std::vector<std::uint8_t> Read(std::int64_t offset, std::size_t count) const;

private:
    std::string FPath;
    int FFd = -1;
    struct stat FStatus {};
};

// What identifies a file's content without reading it: which file it is, its
// size and when its data or status last changed.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;

    static TFileIdentity Of(const struct stat& status);
    bool operator==(const TFileIdentity&) const = default;
};

// A file as it was when it was measured: its path, identity and a hash of its
// first bytes as read then (the header that described it).
class TMeasuredFile {
public:
    TMeasuredFile(const TReadFile& file, const std::uint8_t* head, std::size_t headSize);

    const std::string& Path() const { return FPath; }
    std::int64_t Size() const { return FIdentity.Size; }

    // Writes the whole file to the stream (Size() bytes), after making sure it is
    // still the file measured, and fails if it changes while it is copied.
    void CopyTo(TStream& stream) const;
    // The whole file, checked the same way.
    std::vector<std::uint8_t> ReadAll() const;

private:
    // Opens the file and checks it: the same identity, or at least the same size
    // and the same leading bytes (a file copied over with the same content).
    // Otherwise EReadError "Cannot read file \"path\": the file has changed
    // since it was loaded".
    void CheckUnchanged(const TReadFile& file) const;
    void CheckUnchangedWhileRead(const TReadFile& file) const;
    [[noreturn]] void FailChanged() const;

    std::string FPath;
    TFileIdentity FIdentity;
    std::size_t FHeadSize = 0;
    std::size_t FHeadHash = 0;
};
