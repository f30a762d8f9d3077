/*
 * Checks that FavouriteDao adds, lists, finds and deletes favourites by article id, by issue id,
 * or by the two together. A test makes a store, adds models built by the fixture's helper and
 * compares what the store gives back. Whole lists are compared, so these tests count on starting
 * with no favourites.
 */
#include "store/FavouriteDao.h"
#include "tests/store/StoreTestSupport.h"

namespace {

class FavouriteDaoTest : public testsupport::PlatformTest {
protected:
    static std::shared_ptr<FavouriteSaveModel> favourite(unsigned aid, unsigned magid, const std::string& title)
    {
        auto model = std::make_shared<FavouriteSaveModel>();
        model->aid = aid;
        model->magid = magid;
        model->title = title;
        model->subhead = "期刊 " + std::to_string(magid);
        return model;
    }
    // Keeps the order in which the store lists its rows, so comparing the result checks order as
    // well as content.
    static std::vector<unsigned> aids(FavouriteDao& store)
    {
        std::vector<unsigned> result;
        for (auto& model : store.getAllTheMagezine())
            result.push_back(model->aid);
        return result;
    }
};

TEST_F(FavouriteDaoTest, FavouritesKeepTheirFieldsAndTheOrderTheyWereAdded)
{
    FavouriteDao store;
    // The ids go in as 30, 10, 20, so a list sorted by aid or grouped by magid would not match.
    ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(favourite(30, 1, "春")));
    ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(favourite(10, 2, "夏 'quoted'")));
    ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(favourite(20, 1, "秋")));
    // A null model is refused and adds no row: the list below still has three.
    EXPECT_FALSE(store.addMagezineWithMagezinSaveModel(nullptr));
    EXPECT_EQ(aids(store), (std::vector<unsigned> {30, 10, 20}));

    auto found = store.getTheMagezineWithAid(10);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->aid, 10u);
    EXPECT_EQ(found->magid, 2u);
    EXPECT_EQ(found->title, "夏 'quoted'");
    EXPECT_EQ(found->subhead, "期刊 2");
    EXPECT_FALSE(store.getTheMagezineWithAid(99));
}

TEST_F(FavouriteDaoTest, DeletionByArticleAndByIssue)
{
    FavouriteDao store;
    for (auto [aid, magid] : {std::pair {1u, 7u}, {2u, 7u}, {3u, 8u}, {4u, 7u}})
        ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(favourite(aid, magid, "t")));
    // Takes out article 2 alone; deleting issue 7 then removes 1 and 4 together and leaves 3,
    // which belongs to issue 8.
    store.deleteMagezineWithAid(2);
    EXPECT_EQ(aids(store), (std::vector<unsigned> {1, 3, 4}));
    store.deleteMagezineWithMagid(7);
    EXPECT_EQ(aids(store), (std::vector<unsigned> {3}));
    store.deleteMagezineWithAid(99);
    EXPECT_EQ(aids(store), (std::vector<unsigned> {3}));
}

TEST_F(FavouriteDaoTest, DeletionByArticleOfOneIssueLeavesTheSameArticleIdOfAnother)
{
    FavouriteDao store;
    // The pair (5, 7) is added twice; one delete must remove both rows and leave (5, 8) and (6,
    // 7).
    for (auto [aid, magid] : {std::pair {5u, 7u}, {5u, 8u}, {6u, 7u}, {5u, 7u}})
        ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(favourite(aid, magid, "t")));
    store.deleteMagezineWithAid(5, 7);
    auto left = store.getAllTheMagezine();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(std::pair(left[0]->aid, left[0]->magid), std::pair(5u, 8u));
    EXPECT_EQ(std::pair(left[1]->aid, left[1]->magid), std::pair(6u, 7u));
    // Article 6 and issue 8 both occur, but not in one row, so nothing is deleted.
    store.deleteMagezineWithAid(6, 8);
    EXPECT_EQ(store.getAllTheMagezine().size(), 2u);
}

TEST_F(FavouriteDaoTest, AMissingTitleIsStoredAsNull)
{
    FavouriteDao store;
    auto model = favourite(5, 1, "");
    model->title.reset();
    model->subhead.reset();
    ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(model));
    auto found = store.getTheMagezineWithAid(5);
    EXPECT_FALSE(found->title);
    EXPECT_FALSE(found->subhead);
}

TEST_F(FavouriteDaoTest, TheFavouriteOfAnArticleInOneIssueIsNotThatOfTheSameIdInAnother)
{
    FavouriteDao store;
    // Issue 8 goes in first: a lookup that ignored the issue and took the first row of article 5
    // would return this title instead.
    ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(favourite(5, 8, "八")));
    ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(favourite(5, 7, "七")));
    auto found = store.getTheMagezineWithAid(5, 7);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "七");
    EXPECT_EQ(store.getTheMagezineWithAid(5, 8)->title, "八");
    EXPECT_FALSE(store.getTheMagezineWithAid(5, 9));
    EXPECT_FALSE(store.getTheMagezineWithAid(6, 7));
}

}  // namespace
