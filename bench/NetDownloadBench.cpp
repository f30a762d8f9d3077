// Four package downloads at once over loopback: through our HTTP client
// (a request queue of 4, files through a temporary file, progress posted to
// the main loop, as the download service does it) against four curl
// command-line processes fetching the same files. Reports both throughputs
// and our share of curl's.
//   net_download_bench [--size-mb=N] [--rounds=N] [Google Benchmark options]

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Serves random files from a thread in this process and times fetching them all at once, in turn
// with the HTTP client and with curl processes. main fills the global setup before a benchmark
// runs, and both benchmarks read their sizes, paths and URL from it. Each run checks its output
// files and deletes them off the clock. RatioReporter gathers the throughputs as the runs are
// reported, and main compares the medians once all rounds are over.
extern char** environ;

namespace {

using namespace platform;

constexpr int kDownloads = 4;

struct Setup {
    // 64 MB, or 67108864 bytes, for each file; --size-mb replaces it before the files are made.
    size_t size = 64u << 20;
    int rounds = 5;
    std::string folder;
    std::string baseUrl;
    std::vector<std::shared_ptr<const std::string>> files;
};
Setup setup;

std::string outputPath(int i, const char* suffix) { return setup.folder + "/out-" + std::to_string(i) + suffix; }

void removeOutputs()
{
    for (int i = 0; i < kDownloads; ++i) {
        files::removeRecursively(outputPath(i, ".zip"));
        files::removeRecursively(outputPath(i, ".temp"));
    }
}

// Compares lengths only, so a file cut short is caught but its contents aren't looked at.
bool outputsComplete()
{
    for (int i = 0; i < kDownloads; ++i) {
        if (files::fileSize(outputPath(i, ".zip")) != setup.size)
            return false;
    }
    return true;
}

struct Progress : ProgressReceiver {
    float last = 0;
    void setProgress(float progress) override { last = progress; }
};

// empty only ends the wait in ClientDownloads; whether the round counts is judged from finished
// and the files on disk.
struct QueueWaiter : RequestQueueDelegate {
    int finished = 0;
    int failed = 0;
    bool empty = false;
    void requestFinished(HttpRequest&) override { ++finished; }
    void requestFailed(HttpRequest&) override { ++failed; }
    void queueFinished(RequestQueue&) override { empty = true; }
};

void ClientDownloads(benchmark::State& state)
{
    for (auto _ : state) {
        auto waiter = std::make_shared<QueueWaiter>();
        auto queue = RequestQueue::create();
        queue->setMaxConcurrentOperationCount(kDownloads);
        queue->setShouldCancelAllRequestsOnFailure(false);
        queue->setShowAccurateProgress(true);
        queue->setDelegate(waiter);
        queue->go();
        // Holds the receivers until the iteration ends, so they outlast the downloads however a
        // request refers to them.
        std::vector<std::shared_ptr<Progress>> progress;
        for (int i = 0; i < kDownloads; ++i) {
            auto request = HttpRequest::create(setup.baseUrl + "/package/" + std::to_string(i));
            request->setDownloadDestinationPath(outputPath(i, ".zip"));
            request->setTemporaryFileDownloadPath(outputPath(i, ".temp"));
            request->setAllowResumeForFileDownloads(true);
            progress.push_back(std::make_shared<Progress>());
            request->setDownloadProgressDelegate(progress.back());
            request->setShowAccurateProgress(true);
            queue->addOperation(request);
        }
        // Turns the main loop on this thread until the queue reports its end, for 300 s at most. A
        // download still missing by then fails the check below.
        RunLoop::main().runUntil([&] { return waiter->empty; }, 300);
        state.PauseTiming();
        if (waiter->finished != kDownloads || !outputsComplete())
            state.SkipWithError("a download did not complete");
        // Resuming is allowed, so a leftover .temp could shorten a later download, and a leftover
        // .zip could pass for a finished one.
        removeOutputs();
        state.ResumeTiming();
    }
    // With one iteration of four 64 MB files this is 268435456 bytes, which the library divides by
    // the elapsed time to get bytes_per_second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDownloads * static_cast<int64_t>(setup.size));
}

void CurlCommandLine(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<pid_t> children;
        for (int i = 0; i < kDownloads; ++i) {
            std::string url = setup.baseUrl + "/package/" + std::to_string(i);
            std::string out = outputPath(i, ".zip");
            // The array points into out and url, which have to live until posix_spawnp returns;
            // the child then has its own copy. The closing nullptr marks the end of the arguments.
            std::vector<char*> argv{const_cast<char*>("curl"), const_cast<char*>("-sS"), const_cast<char*>("-o"),
                out.data(), url.data(), nullptr};
            pid_t child = 0;
            if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) == 0)
                children.push_back(child);
        }
        // A curl that couldn't be started isn't in children, so the count alone fails the round.
        bool ok = children.size() == kDownloads;
        for (pid_t child : children) {
            int status = 0;
            // waitpid stands first and ok last, so that each started child is waited for even
            // after an earlier one has failed.
            ok = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
        }
        state.PauseTiming();
        if (!ok || !outputsComplete())
            state.SkipWithError("a curl download did not complete");
        removeOutputs();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDownloads * static_cast<int64_t>(setup.size));
}

// Prints as the console does and keeps each family's throughputs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            // A failed round is left out, so it can't pull the median down.
            if (run.error_occurred || rate == run.counters.end())
                continue;
            std::string family = run.run_name.function_name;
            // Cuts the name at the slash, so "ClientDownloads/round:3" is filed under
            // "ClientDownloads" and all rounds of a family share one list.
            rates[family.substr(0, family.find('/'))].push_back(rate->second.value);
        }
    }
    std::map<std::string, std::vector<double>> rates;
};

// Sorts its own copy, leaving the caller's order alone. 1, 2, 3, 4 gives 2.5 and 1, 2, 9 gives 2.
// The list must not be empty, which main checks first.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The same seed gives the same bytes on every run. Whole words are filled, so a size of 20 would
// leave the last 4 bytes zero; sizes in whole megabytes have no such rest.
std::shared_ptr<const std::string> makeFile(size_t size, unsigned seed)
{
    auto data = std::make_shared<std::string>(size, '\0');
    std::mt19937_64 random(seed);
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t word = random();
        std::memcpy(data->data() + i, &word, 8);
    }
    return data;
}

}  // namespace

int main(int argc, char** argv)
{
    RunLoop::main();  // the main loop belongs to this thread
    // Collects what isn't this program's own option, with the program name first, as the benchmark
    // library parses the remainder.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--size-mb=", 0) == 0)
            setup.size = std::stoul(arg.substr(10)) << 20;
        else if (arg.rfind("--rounds=", 0) == 0)
            setup.rounds = std::max(1, std::stoi(arg.substr(9)));
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    char folder[] = "/tmp/pelora-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    setup.folder = folder;
    for (int i = 0; i < kDownloads; ++i)
        setup.files.push_back(makeFile(setup.size, 100 + i));

    httplib::Server server;
    server.Get(R"(/package/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        // The provider below captures this pointer, so the data stays alive while a response is
        // being sent. An index past the last file makes at() throw.
        auto data = setup.files.at(std::stoul(request.matches[1]));
        response.set_content_provider(data->size(), "application/zip",
            [data](size_t offset, size_t length, httplib::DataSink& sink) {
                // The provider is called again with a new offset until everything is sent; at most
                // 1 MB goes per call, so a 64 MB file takes at least 64 calls.
                return sink.write(data->data() + offset, std::min<size_t>(length, 1u << 20));
            });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    // The port is bound already, but requests wait until the listener thread is really serving.
    while (!server.is_running())
        std::this_thread::yield();
    setup.baseUrl = "http://127.0.0.1:" + std::to_string(port);

    // Alternating rounds, so that both see the same state of the machine.
    for (int round = 0; round < setup.rounds; ++round) {
        // One iteration per name gives one rate per round. Real time is used because much of the
        // work happens in other threads or processes, whose CPU time isn't this thread's.
        benchmark::RegisterBenchmark(("ClientDownloads/round:" + std::to_string(round)).c_str(), ClientDownloads)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CurlCommandLine/round:" + std::to_string(round)).c_str(), CurlCommandLine)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // listen_after_bind returns only once the server is stopped, so stop has to come before join.
    server.stop();
    listener.join();
    files::removeRecursively(setup.folder);

    // Indexing the map creates an empty list for a family with no good round, which the test below
    // catches.
    auto& ours = reporter.rates["ClientDownloads"];
    auto& curl = reporter.rates["CurlCommandLine"];
    if (ours.empty() || curl.empty()) {
        std::cerr << "no complete rounds to compare\n";
        return 1;
    }
    // Each family has its own median, so the two may come from different rounds. 900 MB/s against
    // 1000 MB/s prints a ratio of 0.9; the exit code is 0 whatever the ratio.
    double ourRate = median(ours);
    double curlRate = median(curl);
    std::cout << "\n" << kDownloads << " x " << (setup.size >> 20) << " MB, median of " << ours.size()
              << " rounds: client " << ourRate / (1 << 20) << " MB/s, curl " << curlRate / (1 << 20)
              << " MB/s, ratio " << ourRate / curlRate << " (goal >= 0.9)\n";
    return 0;
}
