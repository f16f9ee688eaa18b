#pragma once
// A stream that passes everything on to another stream and tells, after each
// write, how far the other stream has got: for showing the progress of a long
// write, and for stopping it (the callback may throw; the exception leaves the
// write that called it).

#include "platform/Stream.h"

#include <functional>

class TProgressStream : public TStream {
public:
    using TOnWritten = std::function<void(std::int64_t position)>;

    // `target` is not owned and must outlive this stream.
    TProgressStream(TStream& target, TOnWritten onWritten)
        : Target(target), OnWritten(std::move(onWritten)) {}

    void Write(const void* data, std::size_t count) override;
    using TStream::Write;
    std::int64_t Position() const override { return Target.Position(); }
    void SetPosition(std::int64_t position) override { Target.SetPosition(position); }
    void CopyFromFile(int fd, std::int64_t offset, std::int64_t count,
                      const std::string& path) override;

private:
    void Tell();

    TStream& Target;
    TOnWritten OnWritten;
};
