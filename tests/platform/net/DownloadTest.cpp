/*
 * Downloads files from a local HTTP server and checks the bytes on disk, the order of events, the
 * progress values and the headers that a resume sends. A download writes to a temporary path and
 * ends at its destination; a partial file left at the temporary path by one request is what the
 * next one continues, so many tests run two or three requests over the same two paths. Handlers
 * run on the server's threads, so what they share with a test is atomic, locked or left unchanged
 * while they run. The test thread turns the run loop until a Recorder sees the end.
 */
#include "platform/core/Files.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"
#include "platform/net/ResponseCache.h"
#include "tests/platform/core/StuckGate.h"
#include "tests/platform/net/NetTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace platform;
using namespace nettest;
using Kind = HttpError::Kind;

namespace {

// Gives the requests of a test the same two paths, so a partial file passes from one request to
// the next. Tests that loop over cases clear these files where a leftover would change the result.
class DownloadTest : public NetTest {
protected:
    std::string destination() const { return sandbox_->file("Application/7.zip"); }
    std::string temporary() const { return sandbox_->file("Application/7.temp"); }

    // A download as the download service makes it.
    std::shared_ptr<HttpRequest> download(const std::string& url, Recorder& recorder,
        const std::shared_ptr<ProgressLog>& progress, double timeout = 10.0)
    {
        auto request = HttpRequest::create(url);
        request->setDownloadDestinationPath(destination());
        request->setTemporaryFileDownloadPath(temporary());
        // This makes a request look for a partial file at the temporary path and ask for the rest:
        // 1000 bytes there send "bytes=1000-".
        request->setAllowResumeForFileDownloads(true);
        request->setDownloadProgressDelegate(progress);
        request->setShowAccurateProgress(true);
        request->setTimeOutSeconds(timeout);
        request->setDelegate(recorder.link());
        return request;
    }
    // Starts a download and turns the run loop until the recorder has seen it end. It suits only
    // requests that keep their delegate: one cancelled with clearDelegatesAndCancel reports no
    // end, and the wait would use up its 30 seconds.
    std::shared_ptr<HttpRequest> run(const std::string& url, Recorder& recorder,
        const std::shared_ptr<ProgressLog>& progress, double timeout = 10.0)
    {
        auto request = download(url, recorder, progress, timeout);
        request->startAsynchronous();
        EXPECT_TRUE(runUntil([&] { return recorder.ended(); }, 30.0));
        return request;
    }
    void writeFile(const std::string& path, const std::string& content)
    {
        files::createDirectories(sandbox_->file("Application"));
        // ASSERT in a helper leaves the helper, not the test: after a failed write the test is
        // marked as failed but runs on.
        ASSERT_TRUE(files::writeFileAtomically(path, content));
    }
    // A missing file reads as "<missing>", so it cannot be taken for an empty one.
    std::string read(const std::string& path) { return files::readFile(path).value_or("<missing>"); }
};

// Values may repeat below 1 but must not fall, and 1 must come once and last: 0.2, 0.2, 1 passes,
// while 0.5, 1, 1 fails.
void expectMonotoneToOne(const std::vector<float>& values)
{
    // Leaves the helper here when there are no values, since back() needs at least one.
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_EQ(std::count(values.begin(), values.end(), 1.0f), 1);
}

TEST_F(DownloadTest, ProgressIsMonotoneAndEndsAtTheExactSize)
{
    TestServer server;
    auto data = std::make_shared<const std::string>(makeData(3 * 1024 * 1024));
    serveData(server, "/package.zip", data, 16 * 1024);
    server.start();

    Recorder recorder;
    auto progress = std::make_shared<ProgressLog>();
    size_t valuesAtFinish = 0;
    // Notes how many values had arrived when the end was reported. The same count after the run
    // shows that no progress followed the end.
    recorder.onEnd = [&](HttpRequest&) { valuesAtFinish = progress->values.size(); };
    auto request = run(server.url("/package.zip"), recorder, progress);

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers", "finished"}));
    expectMonotoneToOne(progress->values);
    EXPECT_EQ(valuesAtFinish, progress->values.size());  // the 1 came before the end
    // Posted in steps, not once per chunk of the 192 chunks.
    EXPECT_LT(progress->values.size(), 150u);
    EXPECT_EQ(request->totalBytesRead(), data->size());
    EXPECT_EQ(request->totalContentLength(), data->size());
    EXPECT_EQ(recorder.headers.at("Content-Length"), std::to_string(data->size()));
    EXPECT_EQ(read(destination()), *data);
    EXPECT_FALSE(files::exists(temporary()));
    // The body went to the file, so none of it is kept in memory.
    EXPECT_TRUE(request->responseData().empty());
}

TEST_F(DownloadTest, PausedDownloadResumesByteIdentical)
{
    TestServer server;
    auto data = std::make_shared<const std::string>(makeData(4 * 1024 * 1024, 9));
    std::mutex lock;
    std::vector<std::string> ranges;
    // The reply is slowed down so that both pauses below land in the middle of the body. The hook
    // notes the Range header of each request, on a server thread, hence the lock.
    serveData(server, "/package.zip", data, 32 * 1024, std::chrono::microseconds(2000),
        [&](const httplib::Request& request) {
            std::lock_guard hold(lock);
            ranges.push_back(request.get_header_value("Range"));
        });
    server.start();

    // Pause a quarter of the way: the delegates are detached and the
    // partial file stays.
    Recorder first;
    auto firstProgress = std::make_shared<ProgressLog>();
    auto paused = download(server.url("/package.zip"), first, firstProgress);
    std::weak_ptr<HttpRequest> weak = paused;
    firstProgress->onProgress = [&](float value) {
        // The pointer is checked because the test gives up its reference below while this callback
        // still exists.
        if (value >= 0.25f && paused)
            paused->clearDelegatesAndCancel();
    };
    paused->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return paused->isCancelled(); }, 30.0));
    // The test's own reference has to go before the wait, which watches the request through a weak
    // pointer. Until the transfer has ended, the partial file could still grow and its size would
    // mean nothing.
    paused.reset();
    ASSERT_TRUE(waitEnded(weak));
    EXPECT_FALSE(first.ended());
    uint64_t partial = files::fileSize(temporary()).value_or(0);
    ASSERT_GT(partial, 0u);
    ASSERT_LT(partial, data->size());
    // What is kept must be an exact prefix, since the resume appends to it without fetching it
    // again.
    EXPECT_EQ(read(temporary()), data->substr(0, partial));
    EXPECT_FALSE(files::exists(destination()));

    // Paused again half-way and resumed at once, as a quick second tap
    // does: the stopping transfer must let go of the file first.
    Recorder second;
    auto secondProgress = std::make_shared<ProgressLog>();
    auto again = download(server.url("/package.zip"), second, secondProgress);
    std::shared_ptr<HttpRequest> resumed;
    Recorder third;
    auto progress = std::make_shared<ProgressLog>();
    secondProgress->onProgress = [&](float value) {
        // Once the resumed request exists, later values are ignored, so the cancel and the restart
        // happen once.
        if (value < 0.5f || resumed)
            return;
        again->clearDelegatesAndCancel();
        resumed = download(server.url("/package.zip"), third, progress);
        // The new request starts inside the old one's progress callback, with the same temporary
        // path. Two transfers writing there at once would mix their bytes, which the comparison
        // with the whole data would show.
        resumed->startAsynchronous();
    };
    again->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return third.ended(); }, 30.0));
    EXPECT_FALSE(second.ended());
    EXPECT_EQ(third.count("finished"), 1);
    // 206 shows that the server sent only the rest and that the equal bytes were not simply
    // fetched anew.
    EXPECT_EQ(resumed->responseStatusCode(), 206);
    EXPECT_EQ(read(destination()), *data);
    EXPECT_FALSE(files::exists(temporary()));
    expectMonotoneToOne(progress->values);
    // The resumed part counts from the start.
    EXPECT_GE(progress->values.front(), 0.5f - 1e-6f);
    EXPECT_EQ(resumed->totalBytesRead(), data->size());
    EXPECT_EQ(resumed->totalContentLength(), data->size());
    auto length = findHeaderIgnoringCase(third.headers, "Content-Length");
    ASSERT_TRUE(length);
    // In a 206 reply Content-Length covers only the part sent. Taking it from the full size gives
    // the offset of the resume: with 4194304 bytes in all and 2000000 sent, the request must have
    // asked from 2194304.
    uint64_t rest = std::stoull(*length);
    std::lock_guard hold(lock);
    ASSERT_EQ(ranges.size(), 3u);
    // The first request found no partial file and sent no Range. The second asks from exactly the
    // size measured after the first had ended.
    EXPECT_EQ(ranges[0], "");
    EXPECT_EQ(ranges[1], "bytes=" + std::to_string(partial) + "-");
    EXPECT_EQ(ranges[2], "bytes=" + std::to_string(data->size() - rest) + "-");
}

// Answers to a Range request: only a part starting at the offset is appended.
TEST_F(DownloadTest, RepliesNotStartingAtTheOffsetStartTheFileOver)
{
    TestServer server;
    auto data = std::make_shared<const std::string>(makeData(300000, 4));
    std::mutex lock;
    std::string lastRange;
    // Builds a handler with a fixed status, Content-Range and starting byte, so the reply can
    // contradict what was asked. An empty Content-Range leaves the header out.
    auto reply = [&, data](int status, const std::string& contentRange, size_t from) {
        return [&, data, status, contentRange, from](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard hold(lock);
                lastRange = request.get_header_value("Range");
            }
            // Answer exactly this, whatever the Range asked for.
            const_cast<httplib::Request&>(request).ranges.clear();
            response.status = status;
            if (!contentRange.empty())
                response.set_header("Content-Range", contentRange);
            response.set_content(data->substr(from), "application/zip");
        };
    };
    std::string size = std::to_string(data->size());
    server.http().Get("/ignores-range", reply(200, "", 0));
    server.http().Get("/from-zero", reply(206, "bytes 0-" + std::to_string(data->size() - 1) + "/" + size, 0));
    // The kept part ends at byte 1000 but this reply starts at 5000. Appending it would leave out
    // bytes 1000 to 4999, and on its own it lacks the beginning, so neither way gives the file.
    server.http().Get("/elsewhere", reply(206, "bytes 5000-" + std::to_string(data->size() - 1) + "/" + size, 5000));
    // The offset asked for, with the wrong status: still a part to append.
    server.http().Get("/range-in-200", reply(200, "bytes 1000-" + std::to_string(data->size() - 1) + "/" + size, 1000));
    server.start();

    struct Case {
        const char* path;
        // Whether the reply continues the 1000 bytes on disk. This decides if they are the true
        // beginning of the data or a run of 'x' that must vanish.
        bool appends;
        // Whether the download can succeed with the exact data. Where it is false the request has
        // to fail and leave neither file.
        bool identical;
    };
    for (Case c : {Case{"/ignores-range", false, true}, Case{"/from-zero", false, true},
             Case{"/elsewhere", false, false}, Case{"/range-in-200", true, true}}) {
        SCOPED_TRACE(c.path);
        // A wrong prefix shows that the file was started over.
        writeFile(temporary(), c.appends ? data->substr(0, 1000) : std::string(1000, 'x'));
        // A package left by the previous case would hide that this one wrote none.
        files::removeRecursively(destination());
        Recorder recorder;
        auto progress = std::make_shared<ProgressLog>();
        auto request = run(server.url(c.path), recorder, progress);
        {
            std::lock_guard hold(lock);
            // Each case has to ask from byte 1000, otherwise the reply would not be answering a
            // resume at all.
            EXPECT_EQ(lastRange, "bytes=1000-");
        }
        if (c.identical) {
            EXPECT_EQ(recorder.count("finished"), 1);
            EXPECT_EQ(read(destination()), *data);
            expectMonotoneToOne(progress->values);
        } else {
            EXPECT_EQ(recorder.count("failed"), 1);
            EXPECT_FALSE(files::exists(destination()));
            // The old part cannot be continued: the next attempt starts over.
            EXPECT_FALSE(files::exists(temporary()));
        }
        EXPECT_FALSE(files::exists(temporary()));
    }
}

TEST_F(DownloadTest, DroppedConnectionFailsAndKeepsThePartialFile)
{
    TestServer server;
    auto data = std::make_shared<const std::string>(makeData(200000, 5));
    // Atomic because the test clears it between the two runs while the provider reads it on a
    // server thread.
    std::atomic<bool> drop{true};
    server.http().Get("/package.zip", [&, data](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(data->size(), "application/zip",
            [&, data](size_t offset, size_t length, httplib::DataSink& sink) {
                size_t half = data->size() / 2;
                if (drop && offset >= half)
                    return false;  // the connection closes mid-body
                // Stops at exactly half: of 200000 bytes, twelve writes of 8192 make 98304, and
                // the thirteenth is cut to 1696. The next call starts at 100000 and closes the
                // connection, so the size of the partial file is known to the byte.
                size_t end = drop ? std::min(offset + length, half) : offset + length;
                return sink.write(data->data() + offset, std::min<size_t>(end - offset, 8192));
            });
    });
    server.start();

    Recorder recorder;
    auto progress = std::make_shared<ProgressLog>();
    auto request = run(server.url("/package.zip"), recorder, progress);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers", "failed"}));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->kind, Kind::ConnectionFailure);
    EXPECT_EQ(read(temporary()), data->substr(0, data->size() / 2));
    EXPECT_FALSE(files::exists(destination()));
    // A failed download may have reported some progress or none, but not the 1 that stands for
    // completion.
    EXPECT_TRUE(progress->values.empty() || progress->values.back() < 1.0f);

    drop = false;
    Recorder again;
    // The second run finds the 100000 bytes kept by the first. The handler leaves the parsed
    // ranges alone, so httplib itself serves the rest from that offset.
    run(server.url("/package.zip"), again, std::make_shared<ProgressLog>());
    EXPECT_EQ(again.count("finished"), 1);
    EXPECT_EQ(read(destination()), *data);
}

TEST_F(DownloadTest, TimeOutIsAnIdleTimeOut)
{
    TestServer server;
    std::string data = makeData(40 * 1024, 6);
    // 1 KB every 100 ms: 4 s in all, never 1 s without bytes.
    server.http().Get("/steady", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(data.size(), "application/zip",
            [&](size_t offset, size_t, httplib::DataSink& sink) {
                // A condition that never holds turns the wait into a pause of a tenth of a second.
                // The server may be stopping by the time it ends, so that is checked before
                // writing.
                server.waitUntil([] { return false; }, 0.1);
                return !server.stopping() && sink.write(data.data() + offset, 1024);
            });
    });
    // Half the body, then silence.
    server.http().Get("/stalls", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(data.size(), "application/zip",
            [&](size_t offset, size_t, httplib::DataSink& sink) {
                // Five writes of 4096 bytes reach 20480, half of the 40960. The sixth call waits
                // without a limit of its own, so the client's one second without bytes runs out
                // first.
                if (offset >= data.size() / 2)
                    server.waitUntil([] { return false; });
                return !server.stopping() && sink.write(data.data() + offset, 4096);
            });
    });
    server.start();

    Recorder steady;
    run(server.url("/steady"), steady, std::make_shared<ProgressLog>(), 1.0);
    EXPECT_EQ(steady.count("finished"), 1);
    EXPECT_EQ(read(destination()), data);

    files::removeRecursively(destination());
    Recorder stalled;
    auto request = run(server.url("/stalls"), stalled, std::make_shared<ProgressLog>(), 1.0);
    EXPECT_EQ(stalled.count("failed"), 1);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->kind, Kind::Timeout);
    // Running out of time keeps what has arrived, as a dropped connection does, so a later request
    // could continue from it.
    EXPECT_EQ(files::fileSize(temporary()), data.size() / 2);
    EXPECT_FALSE(files::exists(destination()));
    // The handlers read `data` by reference, and `data` is destroyed before `server` because it
    // was declared after it. Stopping here ends them while the string still exists.
    server.stop();
}

// An error status is a complete reply that the caller judges; it must not
// replace a good package or throw away the partial one.
TEST_F(DownloadTest, ErrorStatusLeavesBothFilesAlone)
{
    TestServer server;
    server.http().Get("/gone.zip", [](const httplib::Request& request, httplib::Response& response) {
        // httplib cuts a reply to the ranges it parsed from the request. The seven bytes of the
        // partial file make the client send a Range, so the list is emptied to let the whole 404
        // text through.
        const_cast<httplib::Request&>(request).ranges.clear();
        response.status = 404;
        response.set_content("not here", "text/html");
    });
    server.start();

    writeFile(destination(), "old package");
    writeFile(temporary(), "partial");
    Recorder recorder;
    auto progress = std::make_shared<ProgressLog>();
    auto request = run(server.url("/gone.zip"), recorder, progress);
    EXPECT_EQ(recorder.count("finished"), 1);
    EXPECT_EQ(request->responseStatusCode(), 404);
    // The body of an error reply is kept in memory, although a destination path is set, so the
    // caller can read it and the package stays as it was.
    EXPECT_EQ(request->responseData(), "not here");
    EXPECT_EQ(read(destination()), "old package");
    EXPECT_EQ(read(temporary()), "partial");
    EXPECT_TRUE(std::find(progress->values.begin(), progress->values.end(), 1.0f) == progress->values.end());
}

TEST_F(DownloadTest, UnsatisfiableRangeDropsThePartialFile)
{
    TestServer server;
    std::string data = makeData(5000, 11);
    server.http().Get("/shrunk.zip", [&](const httplib::Request& request, httplib::Response& response) {
        // A request with a Range is refused with the real size, 5000, and one without gets the
        // file. The second run can therefore succeed only if the first removed the partial file.
        if (request.has_header("Range")) {
            const_cast<httplib::Request&>(request).ranges.clear();
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(data.size()));
            return;
        }
        response.set_content(data, "application/zip");
    });
    server.start();

    // 8000 bytes are more than the 5000 the server now has, so they cannot be the beginning of its
    // file nor the whole of it.
    writeFile(temporary(), std::string(8000, 'p'));
    Recorder first;
    auto request = run(server.url("/shrunk.zip"), first, std::make_shared<ProgressLog>());
    // A 416 is a complete reply and so ends as finished. The status and the missing package tell
    // the caller that nothing was downloaded.
    EXPECT_EQ(first.count("finished"), 1);
    EXPECT_EQ(request->responseStatusCode(), 416);
    EXPECT_FALSE(files::exists(temporary()));
    EXPECT_FALSE(files::exists(destination()));

    Recorder second;
    run(server.url("/shrunk.zip"), second, std::make_shared<ProgressLog>());
    EXPECT_EQ(second.count("finished"), 1);
    EXPECT_EQ(read(destination()), data);
}

// A file that may change on the server between two requests, with its
// validators; If-Range is honoured as HTTP says.
struct ChangingFile {
    // An empty etag or lastModified means that the reply goes out without that header.
    struct Version {
        std::string bytes;
        std::string etag;
        std::string lastModified;
    };
    // Guards the fields below. The handler holds it while it builds a reply, and a test takes it
    // to change the file between two requests.
    std::mutex lock;
    Version current;
    // Counted from the start of the reply's body, not of the file: with a resume at 1000 and a
    // limit of 50000 the connection closes at byte 51000 of the file.
    std::optional<size_t> dropAfter;
    // Makes the server send the part asked for even when the file has changed, so that noticing
    // the change is left to the client.
    bool ignoreIfRange = false;
    std::vector<std::string> ifRanges;  // "-" where none was sent

    void serve(TestServer& server, const std::string& path)
    {
        server.http().Get(path, [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard hold(lock);
            const_cast<httplib::Request&>(request).ranges.clear();
            ifRanges.push_back(request.has_header("If-Range") ? request.get_header_value("If-Range") : "-");
            // The body is sent after the handler has returned and released the lock. The provider
            // therefore gets its own copies of the bytes, the offset and the limit, and a change
            // to the file cannot mix two versions in one reply.
            auto data = std::make_shared<const std::string>(current.bytes);
            if (!current.etag.empty())
                response.set_header("ETag", current.etag);
            if (!current.lastModified.empty())
                response.set_header("Last-Modified", current.lastModified);
            std::string ifRange = request.get_header_value("If-Range");
            // The part may be sent if no If-Range came, or if it equals the current ETag or date.
            // A tag starting with W/ does not count even when equal, because If-Range needs a
            // strong match. Otherwise the offset stays 0 and the whole file goes out with status
            // 200.
            bool sameFile = ifRange.empty() || ignoreIfRange
                || (!current.etag.empty() && ifRange == current.etag && current.etag.rfind("W/", 0) != 0)
                || (!current.lastModified.empty() && ifRange == current.lastModified);
            size_t from = 0;
            std::string range = request.get_header_value("Range");
            // "bytes=50000-" without its first six characters is "50000-", and stoul stops at the
            // dash, giving 50000.
            if (sameFile && range.rfind("bytes=", 0) == 0)
                from = std::stoul(range.substr(6));
            if (from > 0) {
                if (from >= data->size()) {
                    response.status = 416;
                    response.set_header("Content-Range", "bytes */" + std::to_string(data->size()));
                    return;
                }
                response.status = 206;
                // The last position is inclusive, hence the minus one: from 50000 in a file of
                // 200000 bytes this reads "bytes 50000-199999/200000".
                response.set_header("Content-Range", "bytes " + std::to_string(from) + "-"
                        + std::to_string(data->size() - 1) + "/" + std::to_string(data->size()));
            }
            std::optional<size_t> drop = dropAfter;
            response.set_content_provider(data->size() - from, "application/zip",
                [data, from, drop](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (drop && offset >= *drop)
                        return false;
                    // Limits a write to what is left before the cut: with 50000, six writes of
                    // 8192 make 49152 and the seventh has 848 bytes.
                    size_t end = drop ? std::min(offset + length, *drop) : offset + length;
                    return sink.write(data->data() + from + offset, std::min<size_t>(end - offset, 8192));
                });
        });
    }
};

TEST_F(DownloadTest, AResumeSendsItsPartialsValidatorAndAChangedFileComesWhole)
{
    std::string validator = HttpRequest::resumeValidatorPath(temporary());
    const std::string date = "Tue, 01 Jan 2013 12:00:00 GMT";
    struct Case {
        const char* what;
        std::string etag, lastModified;
        // The strong tag is preferred. A weak tag cannot vouch for equal bytes, so the date is
        // used in its place, and with neither header no If-Range is sent.
        std::string sent;  // the If-Range of the resume; "-" for none
    };
    for (const Case& c : {Case{"strong tag", "\"a1\"", date, "\"a1\""}, Case{"weak tag", "W/\"a1\"", date, date},
             Case{"date only", "", date, date}, Case{"no validator", "", "", "-"}}) {
        SCOPED_TRACE(c.what);
        TestServer server;
        ChangingFile file;
        file.current = {makeData(200000, 21), c.etag, c.lastModified};
        file.dropAfter = 50000;
        file.serve(server, "/package.zip");
        server.start();
        files::removeRecursively(destination());

        Recorder first;
        run(server.url("/package.zip"), first, std::make_shared<ProgressLog>());
        ASSERT_EQ(first.count("failed"), 1);
        EXPECT_EQ(files::fileSize(temporary()), 50000u);
        // The validator is kept in a file of its own beside the partial one, so that a later
        // request can send it. Without a validator there is no such file.
        EXPECT_EQ(files::readFile(validator), c.sent == "-" ? std::nullopt : std::optional<std::string>(c.sent));

        // The file changes; the part kept must not be continued with it.
        std::string changed = makeData(210000, 22);
        {
            std::lock_guard hold(file.lock);
            file.dropAfter.reset();
            file.current.bytes = changed;
            if (!c.etag.empty())
                file.current.etag = c.etag.substr(0, c.etag.size() - 2) + "2\"";
            if (!c.lastModified.empty())
                file.current.lastModified = "Wed, 02 Jan 2013 12:00:00 GMT";
        }
        Recorder second;
        auto request = run(server.url("/package.zip"), second, std::make_shared<ProgressLog>());
        std::lock_guard hold(file.lock);
        // The first request had no partial file and so nothing to validate. The second sends
        // exactly what was stored.
        EXPECT_EQ(file.ifRanges, (std::vector<std::string>{"-", c.sent}));
        EXPECT_EQ(second.count("finished"), 1);
        // The 50000 old bytes are followed by bytes 50000 to 209999 of the new file, which has the
        // right length but a false beginning.
        if (c.sent == "-") {
            // Nothing to tell the two apart: the spliced file is for the
            // caller's check to refuse.
            EXPECT_EQ(request->responseStatusCode(), 206);
            continue;
        }
        // The validator no longer matches, so the server answers 200 with the whole file. The
        // client must then replace its 50000 bytes, not add to them.
        EXPECT_EQ(request->responseStatusCode(), 200);
        EXPECT_TRUE(request->didCompleteDownload());
        EXPECT_EQ(read(destination()), changed);
        EXPECT_FALSE(files::exists(temporary()));
        // A validator that outlived its partial file could later be sent for bytes it does not
        // describe.
        EXPECT_FALSE(files::exists(validator));
    }
}

TEST_F(DownloadTest, APartOfAnotherFileIsNeverAppendedEvenWhenTheServerIgnoresIfRange)
{
    TestServer server;
    ChangingFile file;
    file.current = {makeData(200000, 25), "\"v1\"", ""};
    file.dropAfter = 50000;
    // The server now answers the resume with a 206 from the changed file. Both versions have
    // 200000 bytes, so the size gives nothing away and the client has to compare the "v2" of the
    // reply with its stored "v1".
    file.ignoreIfRange = true;
    file.serve(server, "/package.zip");
    server.start();

    Recorder first;
    run(server.url("/package.zip"), first, std::make_shared<ProgressLog>());
    ASSERT_EQ(first.count("failed"), 1);
    std::string changed = makeData(200000, 26);
    {
        std::lock_guard hold(file.lock);
        file.dropAfter.reset();
        file.current = {changed, "\"v2\"", ""};
    }
    Recorder second;
    auto request = run(server.url("/package.zip"), second, std::make_shared<ProgressLog>());
    // The reply holds only the end of the new file, so there is nothing to save from it. The
    // request fails and also removes the old part, or the next attempt would meet the same
    // mismatch.
    EXPECT_EQ(second.count("failed"), 1);
    EXPECT_EQ(request->responseStatusCode(), 206);
    EXPECT_FALSE(files::exists(temporary()));
    EXPECT_FALSE(files::exists(destination()));

    Recorder third;
    // With the partial file gone this request sends no Range and receives the new version from its
    // first byte.
    run(server.url("/package.zip"), third, std::make_shared<ProgressLog>());
    EXPECT_EQ(third.count("finished"), 1);
    EXPECT_EQ(read(destination()), changed);
}

TEST_F(DownloadTest, APartialAsLongAsTheWholeFileIsTheFile)
{
    TestServer server;
    ChangingFile file;
    file.current = {makeData(70000, 23), "\"w1\"", ""};
    file.serve(server, "/package.zip");
    server.start();

    // Sets up a transfer that had received all its bytes but was not yet moved to the destination.
    writeFile(temporary(), file.current.bytes);
    writeFile(HttpRequest::resumeValidatorPath(temporary()), "\"w1\"");
    Recorder recorder;
    auto progress = std::make_shared<ProgressLog>();
    auto request = run(server.url("/package.zip"), recorder, progress);
    EXPECT_EQ(recorder.count("finished"), 1);
    EXPECT_EQ(request->responseStatusCode(), 416);
    EXPECT_TRUE(request->didCompleteDownload());
    EXPECT_EQ(read(destination()), file.current.bytes);
    EXPECT_FALSE(files::exists(temporary()));
    EXPECT_FALSE(files::exists(HttpRequest::resumeValidatorPath(temporary())));
    // No body arrives to report steps for, yet the progress must still reach 1.
    EXPECT_EQ(progress->values, std::vector<float>{1.0f});
    EXPECT_EQ(request->totalBytesRead(), file.current.bytes.size());
}

TEST_F(DownloadTest, ALinkPlantedForThePartialFileIsNeverWrittenThrough)
{
    TestServer server;
    auto data = std::make_shared<const std::string>(makeData(100000, 24));
    serveData(server, "/package.zip", data);
    server.start();

    std::string victim = sandbox_->file("victim.txt");
    writeFile(victim, "the user's own file");
    std::string nowhere = sandbox_->file("made-through-a-link");
    // One link leads to an existing file, which writing through it would change. The other leads
    // nowhere, and opening it for writing could create its target.
    for (const std::string& target : {victim, nowhere}) {
        SCOPED_TRACE(target);
        files::removeRecursively(destination());
        files::removeRecursively(temporary());
        ASSERT_EQ(::symlink(target.c_str(), temporary().c_str()), 0);
        Recorder recorder;
        auto request = run(server.url("/package.zip"), recorder, std::make_shared<ProgressLog>());
        EXPECT_EQ(recorder.count("finished"), 1);
        // Had the link been followed, the 19 bytes of the victim would have counted as a partial
        // file and the request would have asked for the rest.
        EXPECT_EQ(request->responseStatusCode(), 200) << "the link's target is no partial to resume";
        EXPECT_EQ(read(destination()), *data);
        EXPECT_EQ(read(victim), "the user's own file");
        EXPECT_FALSE(files::exists(nowhere));
    }
}

TEST_F(DownloadTest, QueueOfDownloadsReportsEachEndOnce)
{
    TestServer server;
    auto data = std::make_shared<const std::string>(makeData(500000, 8));
    serveData(server, R"(/issue/\d+)", data);
    server.start();

    struct Service : RequestQueueDelegate {
        int finished = 0, failed = 0, emptied = 0;
        void requestFinished(HttpRequest&) override { ++finished; }
        void requestFailed(HttpRequest&) override { ++failed; }
        void queueFinished(RequestQueue&) override { ++emptied; }
    };
    auto service = std::make_shared<Service>();
    auto queue = RequestQueue::create();
    // With six requests and four places, two have to wait, so the queue must also start requests
    // as others end.
    queue->setMaxConcurrentOperationCount(4);
    // One failure would otherwise end the remaining requests too and blur the counts below.
    queue->setShouldCancelAllRequestsOnFailure(false);
    queue->setDelegate(service);
    queue->setShowAccurateProgress(true);
    queue->go();
    std::vector<std::shared_ptr<ProgressLog>> progress;
    // Made in full size at once, so no Recorder moves after its link has been handed to a request.
    std::vector<Recorder> own(6);
    for (int i = 0; i < 6; ++i) {
        auto request = HttpRequest::create(server.url("/issue/" + std::to_string(i)));
        request->setDownloadDestinationPath(sandbox_->file("Application/" + std::to_string(i) + ".zip"));
        request->setTemporaryFileDownloadPath(sandbox_->file("Application/" + std::to_string(i) + ".temp"));
        request->setAllowResumeForFileDownloads(true);
        progress.push_back(std::make_shared<ProgressLog>());
        request->setDownloadProgressDelegate(progress.back());
        request->setUserInfo({{"sid", i}});
        // A request has its own delegate beside that of the queue, and the two must not displace
        // each other: the service counts the ends while each recorder sees its headers once.
        request->setDelegate(own[i].link());
        queue->addOperation(request);
    }
    ASSERT_TRUE(runUntil([&] { return service->emptied > 0; }, 30.0));
    EXPECT_EQ(service->finished, 6);
    EXPECT_EQ(service->failed, 0);
    EXPECT_EQ(service->emptied, 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(read(sandbox_->file("Application/" + std::to_string(i) + ".zip")), *data);
        expectMonotoneToOne(progress[i]->values);
        EXPECT_EQ(own[i].count("headers"), 1);
    }
}

}  // namespace

namespace {

// A removal cancels the transfer and deletes its files at once, and again
// once the transfer has let go of them: whatever moment the cancel lands
// on, the transfer must not write them back.
TEST_F(DownloadTest, FilesDeletedAroundADetachedCancelStayDeleted)
{
    TestServer server;
    auto data = std::make_shared<const std::string>(makeData(256 * 1024, 5));
    // 256 KiB in pieces of 8 KiB make 32 pieces, slowed a little so that the cancels can land
    // between them.
    serveData(server, "/package.zip", data, 8 * 1024, std::chrono::microseconds(200));
    server.start();

    for (int round = 0; round < 20; ++round) {
        Recorder recorder;
        auto progress = std::make_shared<ProgressLog>();
        auto request = download(server.url("/package.zip"), recorder, progress);
        std::weak_ptr<HttpRequest> weak = request;
        bool removed = false;
        // Shared and atomic because the callback owns a copy of the pointer and may run on another
        // thread than the test's.
        auto letGo = std::make_shared<std::atomic<bool>>(false);
        // Cancel at a different point of the transfer each round.
        float cancelAt = 0.05f * float(round % 20);
        auto remove = [&] {
            std::string partial = temporary(), package = destination();
            // The callback is for the moment when the transfer has let go of the files. It deletes
            // them a second time, since a transfer still running during the deletion below could
            // create them again. It captures copies of the paths, so it does not depend on the
            // locals of this lambda.
            request->clearDelegatesAndCancel([partial, package, letGo] {
                files::removeRecursively(partial);
                files::removeRecursively(package);
                *letGo = true;
                RunLoop::main().post([] {});  // the test waits on the main loop
            });
            files::removeRecursively(partial);
            files::removeRecursively(package);
            removed = true;
        };
        if (round == 0) {
            request->startAsynchronous();
            // Cancels directly after the start, before the main loop has turned, to catch a
            // transfer that has hardly begun.
            remove();
        } else {
            progress->onProgress = [&](float value) {
                if (!removed && value >= cancelAt)
                    remove();
            };
            request->startAsynchronous();
            // Progress comes in steps, so a late round may finish without the cancel being made.
            // The wait accepts that end too, and the checks below are then skipped.
            ASSERT_TRUE(runUntil([&] { return removed || recorder.ended(); }, 30.0));
        }
        request.reset();
        ASSERT_TRUE(waitEnded(weak));
        if (removed) {
            // The end of the request does not prove that the second deletion has run, so the flag
            // is awaited before looking at the files.
            ASSERT_TRUE(runUntil([&] { return letGo->load(); }));
            EXPECT_FALSE(files::exists(temporary())) << "round " << round;
            EXPECT_FALSE(files::exists(destination())) << "round " << round;
        }
        // A round that finished uncancelled leaves its package, and a leftover partial file would
        // turn the next round into a resume.
        files::removeRecursively(temporary());
        files::removeRecursively(destination());
    }
}

// A response cache whose storing is stuck on the disk until released: the
// transfer thread that calls it is stuck with it.
class StuckStore : public ResponseCache {
public:
    int defaultCachePolicy() const override { return AskServerIfModifiedWhenStaleCachePolicy; }
    // Refuses to answer from the cache, so the request has to go to the server and reach the store
    // afterwards.
    bool canUseCachedDataForRequest(HttpRequest&) override { return false; }
    // Blocks the calling thread inside the gate until the test releases it, which stands for a
    // disk that does not respond.
    void storeResponseForRequest(HttpRequest&, double) override { gate.enter(); }
    void updateExpiryForRequest(HttpRequest&, double) override {}
    std::optional<HeaderMap> cachedResponseHeadersForURL(const std::string&) override { return std::nullopt; }
    std::optional<std::string> cachedResponseDataForURL(const std::string&) override { return std::nullopt; }
    std::optional<std::string> pathToCachedResponseDataForURL(const std::string&) override { return std::nullopt; }

    testsupport::StuckGate gate;
};

TEST_F(DownloadTest, DestroyingAQueueNeverWaitsForATransferStuckOnTheDisk)
{
    TestServer server;
    server.http().Get("/list", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("[]", "application/json");
    });
    server.start();
    auto stuck = std::make_shared<StuckStore>();
    auto queue = RequestQueue::create();
    queue->go();
    Recorder recorder;
    auto request = HttpRequest::create(server.url("/list"));
    request->setResponseCache(stuck);
    request->setDelegate(recorder.link());
    queue->addOperation(request);
    // The queue may be destroyed only once the transfer is inside the store, otherwise the test
    // would not cover a stuck one.
    ASSERT_TRUE(stuck->gate.waitUntilEntered());

    // The store is let go of once the queue is gone, or after two seconds:
    // a queue that waited for the transfer would find it released.
    EXPECT_TRUE(stuck->gate.returnsWhileHeld([&] { queue.reset(); }, std::chrono::seconds(2)));
    std::weak_ptr<HttpRequest> weak = request;
    // The test still shares the request after the queue is gone. Its reference is dropped so that
    // the weak pointer can show when the transfer has let go.
    request.reset();
    ASSERT_TRUE(waitEnded(weak));
    // Not even the start was reported: destroying the queue also silences the request's own
    // delegate.
    EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
