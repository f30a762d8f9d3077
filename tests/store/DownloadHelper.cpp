// A separate process that downloads one issue with the download service, so
// that a test can kill it with SIGKILL part-way and resume in its own process.
//   store_download_helper HOME SID URL
// Exits 0 after "downloadFinished", 1 after "downloadFailed", 2 on bad use.
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    platform::Sandbox::setHome(argv[1]);
    auto model = std::make_shared<MagezineSaveModel>();
    model->sid = unsigned(std::strtoul(argv[2], nullptr, 10));
    model->name = "issue " + std::string(argv[2]);
    model->fileUrl = argv[3];
    if (MagezineDao().HasTheBookDownloadWithSid(model->sid) == int(MagezineSaveModel::NotOnShelf))
        MagezineDao().addMagezineWithMagezinSaveModel(model);

    int code = -1;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto finished = center.addObserver("downloadFinished", [&](auto&) { code = 0; });
    auto failed = center.addObserver("downloadFailed", [&](auto&) { code = 1; });
    auto service = std::make_shared<DownloadService>();
    service->addDownloadTask(model);
    platform::RunLoop::main().runUntil([&] { return code >= 0; }, 600);
    return code < 0 ? 3 : code;
}
