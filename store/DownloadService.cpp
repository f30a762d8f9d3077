#include "store/DownloadService.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "store/DataRoot.h"
#include "store/MagezineDao.h"
#include "store/ZipExtractor.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <set>

using platform::HttpRequest;
using platform::NotificationCenter;

namespace {

const char* const ModelKey = "MagezineSaveModel";

// A header value read as a number from its start, 0 when there is none.
double numberOf(const std::optional<std::string>& text)
{
    if (!text)
        return 0;
    size_t start = text->find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    double value = 0;
    auto result = std::from_chars(text->data() + start, text->data() + text->size(), value);
    return result.ec == std::errc() ? value : 0;
}

std::string issueName(unsigned sid) { return std::to_string(static_cast<int>(sid)); }

// The partial file and the validator the client keeps beside it.
void removePartialFile(unsigned sid)
{
    std::string partial = DataRoot::partialFilePath(sid);
    platform::files::removeRecursively(partial);
    platform::files::removeRecursively(HttpRequest::resumeValidatorPath(partial));
}

// Unpacking happens in folders named "<sid>.unpack-XXXXXX" beside the
// issue's folder; whatever a crash left of them is removed here, for one
// issue or (without a sid) for all.
void removeUnpackFolders(std::optional<unsigned> sid)
{
    std::string folder = DataRoot::applicationFolder();
    for (auto& name : platform::files::listDirectory(folder).value_or(std::vector<std::string>())) {
        auto mark = name.find(".unpack-");
        if (mark == std::string::npos || mark == 0)
            continue;
        std::string owner = name.substr(0, mark);
        bool wanted = sid ? owner == issueName(*sid)
                          : owner.find_first_not_of("-0123456789") == std::string::npos;
        if (wanted)
            platform::files::removeRecursively(platform::files::join(folder, name));
    }
}

}  // namespace

// One package being unpacked. Removal sets `cancelled` under the mutex; the
// unpacking moves its folder into place and writes the row under the same
// mutex, so after removal nothing of the issue appears again.
struct DownloadService::Unpacking {
    unsigned sid = 0;
    std::mutex mutex;
    std::atomic<bool> cancelled {false};
};

struct DownloadService::UnpackOutcome {
    enum class Kind { Unpacked, Failed, Cancelled } kind = Kind::Failed;
    ZipExtractor::Result result = ZipExtractor::Result::CannotOpen;
    Model row;  // read again after unpacking
};

DownloadService::DownloadService()
    : networkQueue_(platform::RequestQueue::create())
{
    networkQueue_->setMaxConcurrentOperationCount(MaxConcurrentDownloads);
    networkQueue_->setShouldCancelAllRequestsOnFailure(false);
    networkQueue_->setShowAccurateProgress(true);
    networkQueue_->go();
    // What an unpacking killed with the process left behind goes when the
    // first service of the process starts on that folder; later ones may
    // meet unpackings of others.
    static std::mutex sweptMutex;
    static std::set<std::string> swept;
    std::lock_guard lock(sweptMutex);
    if (swept.insert(DataRoot::applicationFolder()).second)
        removeUnpackFolders(std::nullopt);
}

DownloadService::~DownloadService()
{
    for (auto& [key, request] : transfers_)
        request->clearDelegatesAndCancel();
}

DownloadService::Model DownloadService::modelOf(const HttpRequest& request)
{
    auto it = request.userInfo().find(ModelKey);
    if (it == request.userInfo().end())
        return nullptr;
    auto* model = std::any_cast<Model>(&it->second);
    return model ? *model : nullptr;
}

DownloadService::Model DownloadService::getNovelModelFromDB(const Model& model)
{
    if (!model)
        return nullptr;
    if (auto row = MagezineDao().getTheMagezineWithSid(model->sid))
        return row->downloadState == MagezineSaveModel::Downloaded ? nullptr : row;
    auto fresh = std::make_shared<MagezineSaveModel>();
    fresh->sid = model->sid;
    fresh->name = model->name;
    fresh->logoPath = model->logoPath;
    fresh->fileUrl = model->fileUrl;
    fresh->downloadState = MagezineSaveModel::Downloading;
    fresh->downloadPercent = 0;
    return fresh;
}

bool DownloadService::isQueued(unsigned sid) const
{
    for (auto& [key, request] : transfers_) {
        if (auto model = modelOf(*request); model && model->sid == sid)
            return true;
    }
    for (auto& request : networkQueue_->operations()) {
        auto model = modelOf(*request);
        if (model && model->sid == sid && !request->isCancelled())
            return true;
    }
    return false;
}

void DownloadService::addDownloadTask(const Model& model)
{
    if (!model)
        return;
    auto download = getNovelModelFromDB(model);
    if (!download)
        return;
    unsigned sid = download->sid;
    if (isQueued(sid) || isUnpacking(sid))
        return;

    auto request = HttpRequest::create(download->fileUrl.value_or(""));
    request->setDelegate(weak_from_this());
    request->setUserInfo({{ModelKey, download}});
    request->setDownloadDestinationPath(DataRoot::packagePath(sid));
    request->setTemporaryFileDownloadPath(DataRoot::partialFilePath(sid));
    request->setAllowResumeForFileDownloads(true);
    request->setDownloadProgressDelegate(download);
    request->setShowAccurateProgress(true);
    transfers_[request.get()] = request;
    networkQueue_->addOperation(request);

    MagezineDao().updateTheStateWithSid(sid, MagezineSaveModel::Downloading);
    NotificationCenter::defaultCenter().post("downloadStart", this, {{ModelKey, model}});
}

void DownloadService::cancelTransfers(unsigned sid, const std::function<void()>& afterLetGo)
{
    std::vector<std::shared_ptr<HttpRequest>> cancelled;
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        auto model = modelOf(*it->second);
        if (model && model->sid == sid) {
            cancelled.push_back(it->second);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& request : networkQueue_->operations()) {
        auto model = modelOf(*request);
        if (model && model->sid == sid && std::find(cancelled.begin(), cancelled.end(), request) == cancelled.end())
            cancelled.push_back(request);
    }
    for (auto& request : cancelled)
        request->clearDelegatesAndCancel(afterLetGo);
}

void DownloadService::stopTask(const Model& model)
{
    if (!model)
        return;
    unsigned sid = model->sid;
    cancelTransfers(sid);
    // A package that has arrived is unpacked to the end; a downloaded issue
    // stays downloaded.
    MagezineDao store;
    if (!isUnpacking(sid) && store.HasTheBookDownloadWithSid(sid) != int(MagezineSaveModel::Downloaded))
        store.updateTheStateWithSid(sid, MagezineSaveModel::Paused);
    NotificationCenter::defaultCenter().post("stopDownLoad");
}

void DownloadService::removeTask(const Model& model)
{
    if (!model)
        return;
    unsigned sid = model->sid;
    // A transfer stuck on the disk may still write its files after the
    // cancel returns: they go again once it has let go of them.
    std::string package = DataRoot::packagePath(sid);
    std::string partial = DataRoot::partialFilePath(sid);
    cancelTransfers(sid, [package, partial] {
        platform::files::removeRecursively(package);
        platform::files::removeRecursively(partial);
    });
    if (auto it = unpacking_.find(sid); it != unpacking_.end()) {
        {
            std::lock_guard lock(it->second->mutex);
            it->second->cancelled = true;
        }
        unpacking_.erase(it);
    }
    MagezineDao().deleteMagezineWithSid(sid);
    std::string folder = DataRoot::issueFolder(sid);
    platform::files::removeRecursively(folder);
    platform::files::removeRecursively(folder + ".zip");
    removePartialFile(sid);
    removeUnpackFolders(sid);
    NotificationCenter::defaultCenter().post("removeDownLoad");
}

void DownloadService::requestDidReceiveResponseHeaders(HttpRequest& request, const platform::HeaderMap& headers)
{
    auto model = modelOf(request);
    if (!model)
        return;
    double length = numberOf(platform::findHeaderIgnoringCase(headers, "Content-Length"));
    MagezineDao().updateContentLength(length, static_cast<int>(model->sid));
}

std::shared_ptr<HttpRequest> DownloadService::takeTransfer(const HttpRequest& request)
{
    auto it = transfers_.find(&request);
    if (it == transfers_.end())
        return nullptr;
    auto held = std::move(it->second);
    transfers_.erase(it);
    return held;
}

void DownloadService::requestFinished(HttpRequest& request)
{
    auto held = takeTransfer(request);
    auto model = held ? modelOf(*held) : nullptr;
    if (!model)
        return;
    // Any reply completes a transfer; only one that put the whole package
    // in place holds it (the client leaves the files alone for the others,
    // so a partial file stays to be resumed).
    if (!request.didCompleteDownload()) {
        fail(model);
        return;
    }
    unpack(model);
}

void DownloadService::requestFailed(HttpRequest& request)
{
    // The partial file stays, so that trying again resumes.
    auto held = takeTransfer(request);
    if (auto model = held ? modelOf(*held) : nullptr)
        fail(model);
}

void DownloadService::fail(const Model& model)
{
    model->downloadState = MagezineSaveModel::Failed;
    MagezineDao().updateTheStateWithSid(model->sid, MagezineSaveModel::Failed);
    NotificationCenter::defaultCenter().post("downloadFailed", this, {{ModelKey, model}});
}

void DownloadService::unpack(const Model& model)
{
    auto job = std::make_shared<Unpacking>();
    job->sid = model->sid;
    unpacking_[job->sid] = job;
    auto service = weak_from_this().lock();
    platform::globalQueue().async([service, job, model] {
        auto outcome = runUnpacking(*job);
        platform::mainQueue().async(
            [service, job, model, outcome] { unpackingEnded(service, job, model, outcome); });
    });
}

DownloadService::UnpackOutcome DownloadService::runUnpacking(Unpacking& job)
{
    using Kind = UnpackOutcome::Kind;
    UnpackOutcome outcome;
    unsigned sid = job.sid;
    std::string folder = DataRoot::issueFolder(sid);
    std::string package = DataRoot::packagePath(sid);

    // Unpacked beside the issue's folder and moved into place when complete,
    // so that a crash or a failure never leaves a half-unpacked issue.
    removeUnpackFolders(sid);
    std::string temporary = folder + ".unpack-XXXXXX";
    if (!::mkdtemp(temporary.data())) {
        outcome.result = ZipExtractor::Result::WriteFailed;
        temporary.clear();
    } else {
        auto cancelled = [&job] { return job.cancelled.load(); };
        outcome.result = ZipExtractor::extract(package, temporary, ZipExtractor::Limits(), cancelled);
    }

    std::lock_guard lock(job.mutex);
    if (job.cancelled) {
        if (!temporary.empty())
            platform::files::removeRecursively(temporary);
        outcome.kind = Kind::Cancelled;
        return outcome;
    }
    if (outcome.result == ZipExtractor::Result::Success) {
        platform::files::removeRecursively(folder);
        if (!platform::files::moveItem(temporary, folder))
            outcome.result = ZipExtractor::Result::WriteFailed;
    }
    if (outcome.result != ZipExtractor::Result::Success) {
        // What arrived is not a usable package: the next try downloads it
        // whole, with nothing of this one to resume from.
        if (!temporary.empty())
            platform::files::removeRecursively(temporary);
        platform::files::removeRecursively(package);
        removePartialFile(sid);
        MagezineDao().updatePercentDown(0, static_cast<int>(sid));
        MagezineDao().updateTheStateWithSid(sid, MagezineSaveModel::Failed);
        outcome.kind = Kind::Failed;
        return outcome;
    }
    MagezineDao().updateTheStateWithSid(sid, MagezineSaveModel::Downloaded);
    MagezineDao().updatePercentDown(1.0, static_cast<int>(sid));
    outcome.row = MagezineDao().getTheMagezineWithSid(sid);
    outcome.kind = Kind::Unpacked;
    return outcome;
}

void DownloadService::unpackingEnded(const std::shared_ptr<DownloadService>& service,
    const std::shared_ptr<Unpacking>& job, const Model& model, const UnpackOutcome& outcome)
{
    if (service) {
        auto it = service->unpacking_.find(job->sid);
        if (it != service->unpacking_.end() && it->second == job)
            service->unpacking_.erase(it);
    }
    if (outcome.kind == UnpackOutcome::Kind::Cancelled || job->cancelled)
        return;
    const void* object = service.get();
    if (outcome.kind == UnpackOutcome::Kind::Failed) {
        model->downloadState = MagezineSaveModel::Failed;
        model->downloadPercent = 0;
        NotificationCenter::defaultCenter().post("downloadFailed", object, {{ModelKey, model}});
        return;
    }
    model->downloadState = MagezineSaveModel::Downloaded;
    platform::UserInfo info;
    if (outcome.row)
        info[ModelKey] = outcome.row;
    NotificationCenter::defaultCenter().post("downloadFinished", object, std::move(info));
}
