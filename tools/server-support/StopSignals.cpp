/*
 * Blocks the stop signals at construction and takes one in wait(); one that comes before wait()
 * stays pending until then.
 */
#include "tools/server-support/StopSignals.h"

#include <csignal>

#include <pthread.h>

namespace testserver {

StopSignals::StopSignals()
{
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void StopSignals::wait()
{
    int received = 0;
    sigwait(&signals_, &received);
}

}  // namespace testserver
