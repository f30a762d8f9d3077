// Process entry: the platform's application with AppDelegate as its
// delegate, run on the main run loop until the window is closed, the run is
// ended by --exit-after, or the process is asked to stop (SIGINT, SIGTERM).
#include "app/AppDelegate.h"
#include "app/AppInterfaceClasses.h"
#include "platform/core/Application.h"
#include "platform/core/RunLoop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// The signal handler only writes a byte here (safe in a handler); a thread
// of ours reads it and asks the main run loop to end the run.
int stopPipe[2] = {-1, -1};

void requestStop(int signal)
{
    unsigned char byte = static_cast<unsigned char>(signal);
    ssize_t written = ::write(stopPipe[1], &byte, 1);
    (void)written;
}

class StopOnSignals {
public:
    StopOnSignals()
    {
        if (::pipe2(stopPipe, O_CLOEXEC) != 0) {
            std::perror("pelorareader: pipe");
            return;
        }
        ::fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
        watcher_ = std::thread([] {
            unsigned char byte = 0;
            for (;;) {
                ssize_t got = ::read(stopPipe[0], &byte, 1);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0 || byte == 0)  // 0: the run is over
                    return;
                platform::RunLoop::main().post([] { platform::Application::shared().terminate(0); });
            }
        });
        struct sigaction action = {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }

    ~StopOnSignals()
    {
        if (!watcher_.joinable())
            return;
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        unsigned char done = 0;
        ssize_t written = ::write(stopPipe[1], &done, 1);
        (void)written;
        watcher_.join();
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
    }

private:
    std::thread watcher_;
};

}  // namespace

int main(int argc, char** argv)
{
    StopOnSignals stopOnSignals;
    registerAppInterfaceClasses();
    int status = platform::Application::run(argc, argv, [] { return std::make_shared<AppDelegate>(); });
    // The run is over: let the window, the screens and the downloads go
    // before the process ends, so the desktop window closes cleanly.
    platform::Application::shared().setDelegate(nullptr);
    std::printf("PeloraReader ended.\n");
    return status;
}
