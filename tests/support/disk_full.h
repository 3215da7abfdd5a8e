#pragma once
// A disk that takes no more bytes, for tests of failed saves: while the scope lives, this process
// may write at most a few bytes into any file. A file size limit binds every user, root too (so
// permissions cannot stand in for it here), and with its signal ignored the write fails instead
// of ending the process. Tests run one at a time in their process, so nothing else writes meanwhile.

#include <sys/resource.h>

#include <csignal>

namespace test {

class DiskFull {
public:
    DiskFull() {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit tiny{16, old_.rlim_max};
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~DiskFull() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

    // False when the limit could not be set: the test cannot make its failure.
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
    bool ok_ = false;
};

}  // namespace test
