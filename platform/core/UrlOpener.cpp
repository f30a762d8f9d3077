/*
 * Checks a link against the schemes and characters allowed, then hands it to an installed handler
 * or, when there is none, starts xdg-open as a separate process. A refused link reaches neither.
 * The result of a launch tells only that the process started, not that the link was shown.
 */
#include "platform/core/UrlOpener.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

std::mutex handlerMutex;
UrlOpener::Handler& handler()
{
    static UrlOpener::Handler* current = new UrlOpener::Handler();
    return *current;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

bool launch(const std::string& url)
{
    // posix_spawnp takes writable argument pointers, so the name lives in a string of its own;
    // both texts need to last only until the call returns.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the opener without holding up the run loop.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

bool UrlOpener::canOpen(const std::string& url)
{
    auto scheme = [&](const std::string& prefix, bool needsMore) {
        // `needsMore` refuses a bare prefix: "tel:" fails while "tel:1" passes.
        return startsWithNoCase(url, prefix) && (!needsMore || url.size() > prefix.size());
    };
    // Mail and phone links come from text views; xdg-open hands them to the
    // desktop's mail or phone program.
    if (!scheme("http://", false) && !scheme("https://", false) && !scheme("mailto:", true) && !scheme("tel:", true))
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) || c == ' '; });
}

bool UrlOpener::open(const std::string& url)
{
    if (!canOpen(url))
        return false;
    // Copied under the lock and called outside it, so a handler may itself call setHandler()
    // without deadlock.
    Handler current;
    {
        std::lock_guard lock(handlerMutex);
        current = handler();
    }
    if (current)
        return current(url);
    return launch(url);
}

void UrlOpener::setHandler(Handler newHandler)
{
    std::lock_guard lock(handlerMutex);
    handler() = std::move(newHandler);
}

}  // namespace platform
