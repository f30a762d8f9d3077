/*
 * Starts a program with posix_spawn and follows it until it is reaped. An empty status_ on a
 * started child means it has not been reaped yet, and signals and waits depend on that. running()
 * collects the status without blocking, and waitForExit() polls it through pollUntil().
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

std::optional<int> statusOf(int status)
{
    // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137, as a shell reports it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments, std::vector<std::string> environment,
    std::string logFile)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    variables.insert(variables.end(), environment.begin(), environment.end());
    // Pointers are taken only once variables is complete, since growing the vector could move the
    // strings. Both arrays end in a null pointer.
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!logFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Standard error is duplicated from the opened log, so both streams share one file offset
        // and do not overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        // posix_spawn leaves the pid unspecified on failure; -1 makes started() false.
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << arguments.front();
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (started() && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

void ChildProcess::signal(int number) const
{
    // Once reaped, the pid may belong to another process, so no signal is sent.
    if (started() && !status_)
        ::kill(pid_, number);
}

bool ChildProcess::running()
{
    if (!started() || status_)
        return false;
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs, and its pid when it has ended.
    if (::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = statusOf(status);
    return !status_;
}

std::optional<int> ChildProcess::waitForExit(double seconds)
{
    if (!started())
        return std::nullopt;
    if (!pollUntil([&] { return !running(); }, seconds)) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = statusOf(status);
        return std::nullopt;
    }
    return status_;
}

bool pollUntil(const std::function<bool()>& done, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so even zero seconds gives it one check.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace testsupport
