#pragma once
// Replacing a file whole or not at all. The new content goes to a new file in
// the same folder, which is flushed to the disk (when it replaces a file) and
// then renamed over the old one; when anything fails, the old file is untouched
// and the new one removed.

#include "platform/Stream.h"

#include <functional>
#include <string>

// Calls `write` with a stream and makes what it wrote the content of `path`.
// Errors name `path` and the system's reason ("Cannot create file \"/x/y.pdf\":
// Permission denied"); an error of `write` itself passes on unchanged. A
// symbolic link is followed, and the file keeps its permission bits.
void ReplaceFileWhole(const std::string& path, const std::function<void(TStream&)>& write);
