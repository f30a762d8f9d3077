#pragma once

#include "store/BaseDao.h"
#include "store/FavouriteSaveModel.h"

#include <memory>
#include <vector>

// Favourite articles: the table favorite.
class FavouriteDao : public BaseDao {
public:
    using Model = std::shared_ptr<FavouriteSaveModel>;

    // The first favourite with the article id, or null.
    Model getTheMagezineWithAid(unsigned aid);
    void deleteMagezineWithAid(unsigned aid);
    // Only the favourite of that article in that issue: article ids need not
    // be unique across issues.
    void deleteMagezineWithAid(unsigned aid, unsigned magid);
    void deleteMagezineWithMagid(unsigned magid);
    bool addMagezineWithMagezinSaveModel(const Model& model);
    // Every favourite, in the order they were added.
    std::vector<Model> getAllTheMagezine();
    // The favourite of that article in that issue, or null.
    Model getTheMagezineWithAid(unsigned aid, unsigned magid);

private:
    static Model modelOf(const Row& row);
};
