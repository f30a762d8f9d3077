#pragma once

#include "store/BaseDao.h"
#include "store/MagezineSaveModel.h"

#include <memory>
#include <vector>

// The shelf: the table Magezine, one row per issue whose download was started.
class MagezineDao : public BaseDao {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;

    // The first row of the issue, or null.
    Model getTheMagezineWithSid(unsigned sid);
    // Every row not downloaded (state other than 1).
    std::vector<Model> getAllDownloadStatusNotDone();
    // Every row, most recently inserted first.
    std::vector<Model> getAllTheMagezine();
    // The three issues opened most recently, latest first; the argument is not used.
    std::vector<Model> getTheFirstThreeByDownloadState(unsigned downloadState);

    void deleteMagezineWithSid(unsigned sid);
    // Inserts a new row in state 0, unread, with progress 0.
    bool addMagezineWithMagezinSaveModel(const Model& model);

    // The download state of the first row, or 4 when it has none.
    int HasTheBookDownloadWithSid(unsigned sid);

    bool updateTheStateWithSid(unsigned sid, unsigned downloadState);
    bool updateTheStateWithSid(unsigned sid, std::optional<platform::TimeInterval> dateString, int readState);
    bool updateContentLength(double contentLength, int sid);
    bool updatePercentDown(double percentDown, int sid);

private:
    static Model modelOf(const Row& row);
    std::vector<Model> models(const char* sql, const std::vector<Value>& values = {});
};
