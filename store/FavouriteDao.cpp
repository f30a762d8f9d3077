/*
 * Stores favourite articles through the query and execute helpers of the base class, one fixed
 * statement per operation. Values go in as bound parameters, in the order of the question marks,
 * and rows come back through one shared conversion into models. Single lookups end at the first
 * row, while the listing collects them all.
 */
#include "store/FavouriteDao.h"

namespace {

const char* const SelectByAid = "select id , aid , title ,magid ,subhead from favorite where aid = ?";
const char* const DeleteByAid = "delete from favorite where aid = ?";
const char* const DeleteByAidAndMagid = "delete from favorite where aid = ? and magid = ?";
const char* const DeleteByMagid = "delete from favorite where magid = ?";
// The third column is magid and not the second, so the value list in
// addMagezineWithMagezinSaveModel must keep the order aid, title, magid, subhead.
const char* const Insert = "insert into favorite ( aid,title, magid ,subhead) values (?,?,?,?)";
const char* const SelectAll = "select id , aid , title ,  magid , subhead from favorite";
const char* const SelectByAidAndMagid = "select id , aid , title ,magid ,subhead from favorite where aid = ? and magid = ?";

}  // namespace

// The id column is selected but not kept: the model has no field for it, and favourites are
// addressed by aid and magid. The casts undo the int casts made when binding, so an aid of
// 3000000000, bound as -1294967296, reads back as 3000000000.
FavouriteDao::Model FavouriteDao::modelOf(const Row& row)
{
    auto model = std::make_shared<FavouriteSaveModel>();
    model->aid = static_cast<uint32_t>(row.integer("aid"));
    model->magid = static_cast<uint32_t>(row.integer("magid"));
    model->title = row.text("title");
    model->subhead = row.text("subhead");
    return model;
}

FavouriteDao::Model FavouriteDao::getTheMagezineWithAid(unsigned aid)
{
    Model model;
    query(SelectByAid, {integerValue(int(aid))}, [&](const Row& row) {
        model = modelOf(row);
        // False ends the reading after one row; the model stays null when the callback is not
        // called at all.
        return false;
    });
    return model;
}

void FavouriteDao::deleteMagezineWithAid(unsigned aid) { execute(DeleteByAid, {integerValue(int(aid))}); }

void FavouriteDao::deleteMagezineWithAid(unsigned aid, unsigned magid)
{
    execute(DeleteByAidAndMagid, {integerValue(int(aid)), integerValue(int(magid))});
}

void FavouriteDao::deleteMagezineWithMagid(unsigned magid) { execute(DeleteByMagid, {integerValue(int(magid))}); }

bool FavouriteDao::addMagezineWithMagezinSaveModel(const Model& model)
{
    if (!model)
        return false;
    // Nothing here looks for an existing favourite first, so a caller that wants one row per
    // article has to ask getTheMagezineWithAid beforehand.
    return execute(Insert,
        {integerValue(int(model->aid)), textValue(model->title), integerValue(int(model->magid)),
            textValue(model->subhead)});
}

std::vector<FavouriteDao::Model> FavouriteDao::getAllTheMagezine()
{
    std::vector<Model> result;
    query(SelectAll, {}, [&](const Row& row) {
        result.push_back(modelOf(row));
        return true;
    });
    return result;
}

FavouriteDao::Model FavouriteDao::getTheMagezineWithAid(unsigned aid, unsigned magid)
{
    Model model;
    query(SelectByAidAndMagid, {integerValue(int(aid)), integerValue(int(magid))}, [&](const Row& row) {
        model = modelOf(row);
        return false;
    });
    return model;
}
