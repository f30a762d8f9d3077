#pragma once

#include <signal.h>

namespace testserver {

// A server program's stop signals, SIGINT and SIGTERM. Made on the main
// thread before any other starts, it blocks them there and so in every
// thread started later, leaving wait() alone to receive them; it also
// ignores SIGPIPE, so that a client hanging up ends only its connection.
class StopSignals {
public:
    StopSignals();
    // Returns once a stop signal has come.
    void wait();

private:
    sigset_t signals_;
};

}  // namespace testserver
