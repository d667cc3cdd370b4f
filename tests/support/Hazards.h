// What a crash tester does to the runtime's files: fifos a reader could wait
// on for ever, and writers killed mid-write. Header-only, no Qt.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>

namespace hazards {

// Runs `call` while `fifo` names a fifo with no writer. True when the call
// returned by itself; otherwise the fifo's other end is opened and closed so
// that a call waiting on it ends, and the answer is false.
inline bool ReturnsWithoutWaitingOn(const std::string& fifo, const std::function<void()>& call)
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        done.get();
        return true;
    }
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    done.get();
    return false;
}

// A child process that runs `write` with a file-size limit of 4 KiB, so that
// the kernel stops it with SIGXFSZ at its first write past that, mid-write.
// It dies there, or with `stay` waits there alive (holding what it holds)
// until it is killed.
class StoppedWriter {
public:
    StoppedWriter(const std::function<void()>& write, bool stay)
    {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            s_ready = ready[1];
            struct rlimit none {0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            if (stay)
                ::signal(SIGXFSZ, [](int) {
                    char b = 1;
                    (void)!::write(s_ready, &b, 1);
                    for (;;) ::pause();
                });
            else
                ::signal(SIGXFSZ, SIG_DFL);
            struct rlimit small {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &small);
            write();
            ::_exit(0);
        }
        ::close(ready[1]);
        if (stay && m_pid > 0) {
            pollfd p{ready[0], POLLIN, 0};
            char b;
            m_stopped = ::poll(&p, 1, 10000) == 1 && ::read(ready[0], &b, 1) == 1;
        }
        ::close(ready[0]);
    }
    ~StoppedWriter() { kill(); }
    StoppedWriter(const StoppedWriter&) = delete;
    StoppedWriter& operator=(const StoppedWriter&) = delete;

    // With `stay`: the child waits mid-write.
    bool stopped() const { return m_stopped; }
    // Waits for the child's end: the signal that ended it, 0 for none.
    int endSignal()
    {
        if (m_pid <= 0) return -1;
        int status = 0;
        pid_t pid = std::exchange(m_pid, 0);
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    void kill()
    {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
        endSignal();
    }

private:
    static inline int s_ready = -1;
    pid_t m_pid = -1;
    bool m_stopped = false;
};

}  // namespace hazards
