/*
 * Runs test bodies in a forked child so they can change process-wide state, and sets up conditions
 * under which writing fails: a private tmpfs of a fixed size, or files marked immutable.
 * RunInChild passes the body's string back over a pipe. MountSmallTmpfs moves the calling process
 * into new namespaces, so it belongs inside such a child. FolderContent lists a folder's names in
 * sorted order, so tests can compare what a failed write left behind.
 */
#include "support/FailureSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

std::string RunInChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(pipeEnds[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("unexpected error: ") + e.what();
        }
        // Loops because write may take only part of the string; a failing write stops early, and
        // the parent then sees a shortened result.
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = write(pipeEnds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // _exit skips atexit handlers and stdio flushing, so the child does not rerun cleanup it
        // inherited from the test process.
        _exit(0);
    }
    // The parent must close its copy of the write end, or read never sees end of file. It reads
    // before waiting so that a result larger than the pipe buffer cannot block the child.
    close(pipeEnds[1]);
    std::string result;
    char block[512];
    for (ssize_t n; (n = read(pipeEnds[0], block, sizeof block)) != 0;) {
        if (n < 0) break;
        result.append(block, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "exit status " + std::to_string(WEXITSTATUS(status));
    return result;
}

namespace {

bool WriteSmallFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return done;
}

// A mount namespace of the child's own: as root directly, else inside a user
// namespace in which the user is root (what "unshare -rm" does).
bool PrivateMountNamespace() {
    if (unshare(CLONE_NEWNS) == 0) return true;
    // The ids are read before unshare because inside the new user namespace they show as unmapped
    // until the maps are written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The kernel requires setgroups to be denied before an unprivileged process may write gid_map.
    // Each map gives root to the caller's own id, e.g. "0 1000 1".
    return WriteSmallFile("/proc/self/setgroups", "deny") &&
           WriteSmallFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteSmallFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

} // namespace

bool MountSmallTmpfs(const std::string& folder, std::size_t bytes) {
    if (!PrivateMountNamespace()) return false;
    // Makes every mount recursively private so the tmpfs below does not propagate back into the
    // parent's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool HaveUnnamedFiles(const std::string& folder) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

namespace {

bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // Reads the flags first so that only the immutable bit changes and the other flags stay as
    // they were.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

} // namespace

TImmutable::TImmutable(std::string path) : Path(std::move(path)) {
    Done = SetImmutable(Path, true);
}

TImmutable::~TImmutable() {
    if (Done) SetImmutable(Path, false);
}

std::vector<std::string> FolderContent(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testsupport
