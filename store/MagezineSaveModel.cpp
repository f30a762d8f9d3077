/*
 * Thins out a download's progress reports before they reach the database and the observers.
 */
#include "store/MagezineSaveModel.h"

#include "platform/core/NotificationCenter.h"
#include "store/MagezineDao.h"

void MagezineSaveModel::setProgress(float progress)
{
    double value = progress;
    // With 0.25 stored, 0.30 is dropped and 0.36 is taken, since only the latter is more than 0.1
    // higher.
    if (!(downloadPercent == 0.0 || value - downloadPercent > ProgressStep))
        return;
    downloadPercent = value;
    MagezineDao().updatePercentDown(value, static_cast<int>(sid));

    platform::UserInfo info;
    if (auto self = weak_from_this().lock())
        info["MagezineSaveModel"] = self;
    platform::NotificationCenter::defaultCenter().post("DownloadProcessing", nullptr, std::move(info));
}
