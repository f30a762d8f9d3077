#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A program started by a test in a process of its own: the app as a user
// starts it, or the test program itself running one test as a child. The
// child inherits the environment, plus `environment` ("NAME=VALUE"); its
// standard output and error go to `logFile` when one is given. The
// destructor kills a child still running.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> arguments, std::vector<std::string> environment = {},
        std::string logFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // The exit status (128 + the signal for a killed child), or none when
    // it has not ended within `seconds`; then it is killed.
    std::optional<int> waitForExit(double seconds = 120);
    bool running();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Polls `done` every 20 ms until it holds or `seconds` of real time pass.
bool pollUntil(const std::function<bool()>& done, double seconds = 120);

}  // namespace testsupport
