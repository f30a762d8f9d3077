/*
 * Checks that MagezineSaveModel::setProgress filters small steps, and that an accepted step
 * changes the model, updates the issue's row and posts "DownloadProcessing" with the model
 * attached. An observer in each test records the posts, which arrive before setProgress returns.
 */
#include "platform/core/NotificationCenter.h"
#include "store/MagezineDao.h"
#include "tests/store/StoreTestSupport.h"

using namespace platform;

namespace {

class MagezineSaveModelTest : public testsupport::PlatformTest {};

TEST_F(MagezineSaveModelTest, ProgressMovesOnlyByMoreThanATenthAfterTheFirstValue)
{
    auto model = std::make_shared<MagezineSaveModel>();
    model->sid = 11;
    ASSERT_TRUE(MagezineDao().addMagezineWithMagezinSaveModel(model));

    std::vector<double> posted;
    auto subscription = NotificationCenter::defaultCenter().addObserver("DownloadProcessing", [&](auto& note) {
        auto* carried = note.template value<std::shared_ptr<MagezineSaveModel>>("MagezineSaveModel");
        ASSERT_TRUE(carried);
        EXPECT_EQ(carried->get(), model.get());
        EXPECT_EQ(note.object, nullptr);
        posted.push_back((*carried)->downloadPercent);
    });

    struct Step {
        float value;
        bool accepted;
    };
    double last = 0;
    // Each value is measured against the last accepted one, not the last offered: 0.12 is 0.07
    // above 0.05 and is dropped, while 0.2 passes as 0.15 above 0.05 although it is just 0.08
    // above 0.12.
    for (auto step : {Step {0.05f, true}, Step {0.12f, false}, Step {0.2f, true}, Step {0.25f, false},
             Step {0.35f, true}}) {
        size_t before = posted.size();
        model->setProgress(step.value);
        EXPECT_EQ(posted.size(), before + (step.accepted ? 1 : 0)) << step.value;
        if (step.accepted)
            last = step.value;
        EXPECT_DOUBLE_EQ(model->downloadPercent, last);
        // The row stores six decimals, so it is compared with a tolerance, while the model holds
        // the float's exact value.
        EXPECT_NEAR(MagezineDao().getTheMagezineWithSid(11)->downloadPercent, last, 1e-6);
    }
    EXPECT_EQ(posted.size(), 3u);
}

TEST_F(MagezineSaveModelTest, ProgressOfAnIssueWithoutRowIsStillAnnounced)
{
    auto model = std::make_shared<MagezineSaveModel>();
    model->sid = 12;
    int posts = 0;
    auto subscription = NotificationCenter::defaultCenter().addObserver("DownloadProcessing", [&](auto&) { ++posts; });
    model->setProgress(0.5f);
    EXPECT_EQ(posts, 1);
    // Progress updates an existing row but does not create one.
    EXPECT_FALSE(MagezineDao().getTheMagezineWithSid(12));
}

}  // namespace
