// The sample catalogue server as a program: prints its base URL on one line
// and serves until SIGINT or SIGTERM.

#include "tools/catalogue-server/CatalogueServer.h"
#include "tools/server-support/CommandLine.h"
#include "tools/server-support/StopSignals.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Printed on standard output for --help and on standard error after an unknown option. The text is
// not tied to the comparisons in main, so an option added or renamed there must be changed here by
// hand.
const char* const kUsage =
    "usage: catalogue-server [options]\n"
    "  --port N                 listen on 127.0.0.1:N (default 0: any free port)\n"
    "  --data DIR               the sample data folder (default: the one in the source tree)\n"
    "  --update-url URL         the app-start record answers with this update link\n"
    "  --delay SECONDS          wait before answering each request\n"
    "  --delay-path PREFIX      ... only requests whose path starts with PREFIX\n"
    "  --bandwidth BYTES        send packages at most BYTES per second\n"
    "  --drop-after BYTES       close package connections after BYTES body bytes\n"
    "  --server-error           answer requests with HTTP 500\n"
    "  --server-error-path P    ... only requests whose path starts with P\n"
    "  --malformed-json         cut catalogue bodies off mid-way\n"
    "  --malformed-json-path P  ... only requests whose path starts with P\n"
    "  --failure-body           answer catalogue calls with a failure (code 104) that has a body\n"
    "  --failure-body-path P    ... only requests whose path starts with P\n"
    "  --cut-short              announce whole catalogue bodies, send half and hang up\n"
    "  --cut-short-path P       ... only requests whose path starts with P\n"
    "  --not-zip                answer package requests with a page that is no zip\n"
    "  --session-lifetime S     sessions expire S seconds after the login\n"
    "  --package-padding BYTES  add BYTES stored bytes to every package\n"
    "  --package-revision N     serve revision N of every package (new bytes, ETag and date)\n"
    "  --no-control             no /_control/ endpoint\n"
    "  --verbose                print every request on standard error\n";

}  // namespace

int main(int argc, char** argv)
{
    catalogue::ServerOptions options;
    // A reference, not a copy: what the loop writes through it lands in the options the server is
    // built from.
    catalogue::Switches::State& s = options.switches;
    testserver::CommandLine line(argc, argv, "catalogue-server", kUsage);
    // Options are applied in the order given, and a repeated one overwrites its earlier value:
    // "--port 8000 --port 9000" leaves 9000.
    while (line.next()) {
        const std::string& arg = line.option();
        if (arg == "--port") {
            options.port = static_cast<int>(line.amount());
        } else if (arg == "--data") {
            options.dataFolder = line.value();
        } else if (arg == "--update-url") {
            s.updateUrl = line.value();
        } else if (arg == "--delay") {
            s.delaySeconds = line.amount();
        } else if (arg == "--delay-path") {
            // Unlike the fault prefixes below, this one switches nothing on: without --delay the
            // seconds stay 0 and no request waits.
            s.delayPath = line.value();
        } else if (arg == "--bandwidth") {
            s.packageBytesPerSecond = static_cast<std::size_t>(line.amount());
        } else if (arg == "--drop-after") {
            // Giving the option at all fills the optional, so "--drop-after 0" is a limit of zero
            // bytes and not the same as leaving it out.
            s.dropPackageAfter = static_cast<std::size_t>(line.amount());
        } else if (arg == "--server-error") {
            s.serverError = true;
        } else if (arg == "--server-error-path") {
            // The prefix turns the fault on by itself, so --server-error need not be given as
            // well. If both are given their order does not matter, since the plain flag leaves the
            // prefix alone.
            s.serverError = true;
            s.serverErrorPath = line.value();
        } else if (arg == "--malformed-json") {
            s.malformedJson = true;
        } else if (arg == "--malformed-json-path") {
            s.malformedJson = true;
            s.malformedJsonPath = line.value();
        } else if (arg == "--failure-body") {
            s.failureWithBody = true;
        } else if (arg == "--failure-body-path") {
            s.failureWithBody = true;
            s.failureWithBodyPath = line.value();
        } else if (arg == "--cut-short") {
            s.cutShort = true;
        } else if (arg == "--cut-short-path") {
            s.cutShort = true;
            s.cutShortPath = line.value();
        } else if (arg == "--not-zip") {
            s.packageNotZip = true;
        } else if (arg == "--session-lifetime") {
            // 0 is no limit, as on the control endpoint.
            double seconds = line.amount();
            // For example 30 is kept as a 30 second lifetime, while 0 becomes an empty optional,
            // which lets sessions live for ever.
            s.sessionLifetime = seconds > 0 ? std::optional<double>(seconds) : std::nullopt;
        } else if (arg == "--package-revision") {
            s.packageRevision = static_cast<int>(line.amount());
        } else if (arg == "--package-padding") {
            options.packagePadding = static_cast<std::size_t>(line.amount());
        } else if (arg == "--no-control") {
            options.controlEndpoint = false;
        } else if (arg == "--verbose") {
            // The log goes to standard error so that standard output carries just the base URL for
            // a calling script to read. The lambda captures nothing, so it does not depend on any
            // local of main.
            options.onRequest = [](const catalogue::LoggedRequest& r) {
                std::fprintf(stderr, "%s %s\n", r.method.c_str(), r.target.c_str());
            };
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            // Leaves at once: options after --help are not looked at and no server is started.
            return 0;
        } else {
            std::cerr << "catalogue-server: unknown option " << arg << "\n" << kUsage;
            // Exit code 2 marks a wrong command line, 1 a server that could not start, and 0 a
            // normal stop.
            return 2;
        }
    }

    // Before the server's threads start, so that they inherit the blocked signals.
    testserver::StopSignals stopSignals;

    // Built after the loop, when every option has been applied, and declared after stopSignals, so
    // it is also destroyed before it.
    catalogue::CatalogueServer server(options);
    if (!server.start()) {
        std::cerr << "catalogue-server: " << server.error() << "\n";
        return 1;
    }
    // std::endl flushes, which matters when the output is a pipe: the main thread blocks next, and
    // a script waiting for the URL would otherwise see nothing.
    std::cout << server.baseUrl() << std::endl;

    // Holds the main thread here until SIGINT or SIGTERM arrives; the server is then stopped
    // before main returns.
    stopSignals.wait();
    server.stop();
    return 0;
}
