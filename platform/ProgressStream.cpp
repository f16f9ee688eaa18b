#include "platform/ProgressStream.h"

void TProgressStream::Write(const void* data, std::size_t count) {
    Target.Write(data, count);
    Tell();
}

void TProgressStream::CopyFromFile(int fd, std::int64_t offset, std::int64_t count,
                                   const std::string& path) {
    // The target's own copy, which may go from file to file without memory.
    Target.CopyFromFile(fd, offset, count, path);
    Tell();
}

void TProgressStream::Tell() {
    if (OnWritten) OnWritten(Target.Position());
}
