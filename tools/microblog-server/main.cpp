// The fake microblog service as a program: prints its API address and its
// upload address, one a line, and serves until SIGINT or SIGTERM.

#include "tools/microblog-server/MicroblogServer.h"
#include "tools/server-support/CommandLine.h"
#include "tools/server-support/StopSignals.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Goes to standard output for --help, and to standard error after an unknown option or a missing
// key or secret.
const char* const kUsage =
    "usage: microblog-server [options]\n"
    "  --api-port N            the API on 127.0.0.1:N (default 0: any free port)\n"
    "  --upload-port N         the picture upload on 127.0.0.1:N (default 0)\n"
    "  --redirect-uri URI      the application's registered redirect address (default: any)\n"
    "  --token-lifetime S      tokens live S seconds (default 30 days)\n"
    "  --fault NAME[=PATH]     put on a fault, for requests whose path starts with PATH\n"
    "  --delay S               how long the fault \"slow\" waits (default 5)\n"
    "  --no-control            no /_control/ endpoint\n"
    "  --verbose               print each request (method, path, parameter names) on standard error\n"
    "The application key and secret come from the environment:\n"
    "  MICROBLOG_APP_KEY, MICROBLOG_APP_SECRET (both required)\n";

// What --verbose prints: the values may be secrets, so only the names go out.
std::string described(const microblog::RecordedRequest& r)
{
    // A line comes out like "api POST /path ?a,b form:c,d (12 bytes)"; the query and form sections
    // are left out when they have no names.
    std::string line = r.server + " " + r.method + " " + r.path;
    std::string names;
    for (const auto& name : r.paramNames())
        names += (names.empty() ? "" : ",") + name;
    if (!names.empty())
        line += " ?" + names;
    names.clear();
    // A prefix test, so a type followed by "; charset=UTF-8" still counts. Without the test,
    // another kind of body, such as an upload, would be split as pairs and pieces of its content
    // printed as names.
    if (r.header("Content-Type").value_or("").rfind("application/x-www-form-urlencoded", 0) == 0)
        for (const auto& name : r.formNames())
            names += (names.empty() ? "" : ",") + name;
    if (!names.empty())
        line += " form:" + names;
    return line + " (" + std::to_string(r.body.size()) + " bytes)";
}

}  // namespace

// Exits with 0 after a normal stop or --help, 1 when the server cannot start, and 2 for a wrong
// option, an unknown fault or a missing key or secret.
int main(int argc, char** argv)
{
    microblog::ServerOptions options;
    // Faults are gathered here because the server that holds them is built only after all options
    // are read.
    std::vector<std::pair<microblog::Fault, std::string>> faults;
    // Negative means that --delay was not given, so the server's own delay stays; --delay 0 is
    // still a real setting.
    double delay = -1;
    testserver::CommandLine line(argc, argv, "microblog-server", kUsage);
    while (line.next()) {
        const std::string& arg = line.option();
        if (arg == "--api-port") {
            options.apiPort = static_cast<int>(line.amount());
        } else if (arg == "--upload-port") {
            options.uploadPort = static_cast<int>(line.amount());
        } else if (arg == "--redirect-uri") {
            options.redirectURI = line.value();
        } else if (arg == "--token-lifetime") {
            options.tokenLifetime = static_cast<long long>(line.amount());
        } else if (arg == "--fault") {
            std::string spec = line.value();
            // "slow=/2" gives the fault slow and the path /2. Without "=", substr up to npos takes
            // the whole text as the name, and the path is left empty.
            auto equals = spec.find('=');
            auto fault = microblog::Faults::fromName(spec.substr(0, equals));
            if (!fault) {
                std::cerr << "microblog-server: unknown fault " << spec.substr(0, equals) << "; the faults are:";
                for (const auto& name : microblog::Faults::names())
                    std::cerr << " " << name;
                std::cerr << "\n";
                return 2;
            }
            faults.emplace_back(*fault, equals == std::string::npos ? std::string() : spec.substr(equals + 1));
        } else if (arg == "--delay") {
            delay = line.amount();
        } else if (arg == "--no-control") {
            options.controlEndpoint = false;
        } else if (arg == "--verbose") {
            // Runs on the server's background threads. The line is built first and written by one
            // fprintf call, so that lines of concurrent requests do not mix.
            options.onRequest = [](const microblog::RecordedRequest& r) {
                std::fprintf(stderr, "%s\n", described(r).c_str());
            };
        } else if (arg == "--help" || arg == "-h") {
            // Returns before the environment is read, so help works without the key and secret.
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "microblog-server: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }
    const char* key = std::getenv("MICROBLOG_APP_KEY");
    const char* secret = std::getenv("MICROBLOG_APP_SECRET");
    // getenv gives null for an unset variable, and a string must not be built from null. Unset and
    // empty then fail the same check below.
    options.appKey = key ? key : "";
    options.appSecret = secret ? secret : "";
    if (options.appKey.empty() || options.appSecret.empty()) {
        std::cerr << "microblog-server: set MICROBLOG_APP_KEY and MICROBLOG_APP_SECRET\n" << kUsage;
        return 2;
    }

    // Before the server's threads start, so that they inherit the blocked signals.
    testserver::StopSignals stopSignals;

    // Declared after stopSignals and therefore destroyed before it, on the early return too.
    microblog::MicroblogServer server(options);
    // Faults and delay are set before start(), so the very first request already meets them.
    for (const auto& [fault, path] : faults)
        server.faults().set(fault, path);
    if (delay >= 0)
        server.faults().setDelay(delay);
    if (!server.start()) {
        std::cerr << "microblog-server: " << server.error() << "\n";
        return 1;
    }
    // Printed only after start() has bound the ports, since with port 0 the number is not known
    // earlier. endl flushes, so a program reading these two lines through a pipe gets them at once
    // and can take them as the sign that the service is up.
    std::cout << server.apiUrl() << "\n" << server.uploadUrl() << std::endl;

    // The main thread sleeps here while the background threads serve. stop() then lets the
    // requests in progress finish before the program exits.
    stopSignals.wait();
    server.stop();
    return 0;
}
