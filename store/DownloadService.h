#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"
#include "store/MagezineSaveModel.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The download queue of issue packages: at most four transfers at once,
// each resumable from its partial file, unpacked on the global queue into
// the folder. Keeps the shelf row current and announces every change
// on the default notification centre ("downloadStart", "DownloadProcessing",
// "downloadFinished", "downloadFailed", "stopDownLoad", "removeDownLoad").
// Owned by a std::shared_ptr (an unpacking keeps the service alive); all
// operations are called on the main thread.
class DownloadService : public platform::HttpRequestDelegate,
                        public std::enable_shared_from_this<DownloadService> {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;
    static constexpr int MaxConcurrentDownloads = 4;

    DownloadService();
    ~DownloadService() override;
    DownloadService(const DownloadService&) = delete;
    DownloadService& operator=(const DownloadService&) = delete;

    // Starts or resumes the download; nothing for no model, an issue
    // already downloaded, queued, running or being unpacked.
    void addDownloadTask(const Model& model);
    // Pauses: cancels the transfer (its partial file stays) and marks the
    // row paused, unless the issue is downloaded or being unpacked.
    void stopTask(const Model& model);
    // Cancels the transfer or the unpacking and deletes the row, the package,
    // the partial file and the folder.
    void removeTask(const Model& model);
    // The model a download works with: the shelf row, a new model when the
    // issue has no row, none when it is already downloaded.
    Model getNovelModelFromDB(const Model& model);

    // The HTTP client's callbacks (main thread).
    void requestDidReceiveResponseHeaders(platform::HttpRequest& request, const platform::HeaderMap& headers) override;
    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    const std::shared_ptr<platform::RequestQueue>& networkQueue() const { return networkQueue_; }

    bool isUnpacking(unsigned sid) const { return unpacking_.count(sid) != 0; }

private:
    struct Unpacking;
    struct UnpackOutcome;

    static Model modelOf(const platform::HttpRequest& request);
    bool isQueued(unsigned sid) const;
    // Our record of a request whose end has not been handled yet; taking it
    // makes every end handled once.
    std::shared_ptr<platform::HttpRequest> takeTransfer(const platform::HttpRequest& request);
    // `afterLetGo` goes to every cancelled transfer (see clearDelegatesAndCancel).
    void cancelTransfers(unsigned sid, const std::function<void()>& afterLetGo = {});
    void fail(const Model& model);
    void unpack(const Model& model);
    static UnpackOutcome runUnpacking(Unpacking& job);
    static void unpackingEnded(const std::shared_ptr<DownloadService>& service,
        const std::shared_ptr<Unpacking>& job, const Model& model, const UnpackOutcome& outcome);

    std::shared_ptr<platform::RequestQueue> networkQueue_;
    std::map<const platform::HttpRequest*, std::shared_ptr<platform::HttpRequest>> transfers_;
    std::map<unsigned, std::shared_ptr<Unpacking>> unpacking_;
};
