#pragma once
// Ways to make writing fail for the tests: a child process with its own limits
// or its own small file system, and files the system refuses to change.

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs `body` in a forked child and returns what it returned: by convention
// empty when all went as expected, else what went wrong. A child that dies
// gives "killed by signal N"; one that exits otherwise "exit status N".
std::string RunInChild(const std::function<std::string()>& body);

// For a child only: gives it a private mount namespace (inside a user
// namespace when it is not root) and mounts a tmpfs of `bytes` bytes on
// `folder`, which the rest of the system never sees. False where that is not
// allowed (no namespaces, a container that forbids mounting).
bool MountSmallTmpfs(const std::string& folder, std::size_t bytes);

// True when files without a name (O_TMPFILE) can be made in `folder`.
bool HaveUnnamedFiles(const std::string& folder);

// Makes a file or folder immutable (chattr +i) for its lifetime: not even root
// may change, replace or add to it. Applied() is false where the file system
// or the user's rights do not allow it.
class TImmutable {
public:
    explicit TImmutable(std::string path);
    ~TImmutable();
    TImmutable(const TImmutable&) = delete;
    TImmutable& operator=(const TImmutable&) = delete;
    bool Applied() const { return Done; }

private:
    std::string Path;
    bool Done = false;
};

// The names in a folder, sorted.
std::vector<std::string> FolderContent(const std::string& folder);

} // namespace testsupport
