/*
 * Reads and changes the shelf table through fixed statements run by the base class. Full rows go
 * through modelOf, either singly or by way of models, which gathers a whole result. The state
 * lookup reads just one column, and the updates each touch only the columns they name, so
 * progress, state and last opening can be stored independently of each other.
 */
#include "store/MagezineDao.h"

namespace {

const char* const SelectBySid =
    "select id , sid , name ,  filePath , logoPath , fileUrl , downloadState ,dateString,contentLength,percentDown,"
    "readState from Magezine where sid = ?";
const char* const SelectNotDone =
    "select id , sid , name ,  filePath , logoPath , fileUrl , downloadState ,dateString,percentDown,readState from "
    "Magezine where downloadState != 1";
const char* const SelectAll =
    "select id , sid , name ,  filePath , logoPath , fileUrl , downloadState ,dateString,percentDown,readState from "
    "Magezine where id is not null order by id desc";
// Issues without an opening date are left out, so the result can hold fewer than three rows.
const char* const SelectLastOpened =
    "select id , sid , name ,  filePath , logoPath , fileUrl , downloadState ,dateString ,percentDown,readState from "
    "Magezine where dateString is not null order by dateString desc limit 3";
const char* const DeleteBySid = "delete from Magezine where sid = ?";
const char* const Insert =
    "insert into Magezine ( sid , name ,  filePath , logoPath , fileUrl , downloadState ,dateString,contentLength,"
    "percentDown,readState) values (?,?,?,?,?,?,?,?,?,?)";
// Has no percentDown or readState, both of which modelOf reads, so this statement serves only the
// state lookup and must not be passed to models.
const char* const SelectStateBySid =
    "select id , sid , name ,  filePath , logoPath , fileUrl , downloadState ,dateString,contentLength from Magezine "
    "where sid = ?";
const char* const UpdateState = "update Magezine set downloadState = ? where sid= ?";
// In the update statements the sid is the last placeholder, although the methods take it in
// varying positions; the bound values must follow the statement.
const char* const UpdateOpened = "update Magezine set dateString = ?,readState = ? where sid= ?";
const char* const UpdateLength = "update Magezine set contentLength = ? where sid= ?";
const char* const UpdatePercent = "update Magezine set percentDown = ? where sid= ?";

}  // namespace

// Each column read here has to be in the select list of every statement whose rows arrive here.
// contentLength is not read, which is why the listing statements can omit it.
MagezineDao::Model MagezineDao::modelOf(const Row& row)
{
    auto model = std::make_shared<MagezineSaveModel>();
    model->sid = static_cast<uint32_t>(row.integer("sid"));
    model->name = row.text("name");
    model->filePath = row.text("filePath");
    model->logoPath = row.text("logoPath");
    model->fileUrl = row.text("fileUrl");
    model->downloadState = static_cast<uint32_t>(row.integer("downloadState"));
    model->dateString = row.date("dateString");
    model->downloadPercent = row.real("percentDown");
    model->readState = row.integer("readState");
    return model;
}

// Returning true from the callback keeps the rows coming, and the statement's own order is the
// order of the result. No rows gives an empty vector.
std::vector<MagezineDao::Model> MagezineDao::models(const char* sql, const std::vector<Value>& values)
{
    std::vector<Model> result;
    query(sql, values, [&](const Row& row) {
        result.push_back(modelOf(row));
        return true;
    });
    return result;
}

MagezineDao::Model MagezineDao::getTheMagezineWithSid(unsigned sid)
{
    Model model;
    query(SelectBySid, {integerValue(int(sid))}, [&](const Row& row) {
        model = modelOf(row);
        return false;
    });
    return model;
}

std::vector<MagezineDao::Model> MagezineDao::getAllDownloadStatusNotDone() { return models(SelectNotDone); }

std::vector<MagezineDao::Model> MagezineDao::getAllTheMagezine() { return models(SelectAll); }

std::vector<MagezineDao::Model> MagezineDao::getTheFirstThreeByDownloadState(unsigned)
{
    return models(SelectLastOpened);
}

void MagezineDao::deleteMagezineWithSid(unsigned sid) { execute(DeleteBySid, {integerValue(int(sid))}); }

bool MagezineDao::addMagezineWithMagezinSaveModel(const Model& model)
{
    if (!model)
        return false;
    // The ten values pair by position with the ten columns of Insert. State, progress and read
    // state are the constants "0" whatever the model holds, so a model carrying state 2 still
    // starts its row in state 0.
    return execute(Insert,
        {
            integerValue(int(model->sid)),
            textValue(model->name),
            textValue(model->filePath),
            textValue(model->logoPath),
            textValue(model->fileUrl),
            std::string("0"),
            dateValue(model->dateString),
            lengthValue(model->downloadPercent),
            std::string("0"),
            std::string("0"),
        });
}

int MagezineDao::HasTheBookDownloadWithSid(unsigned sid)
{
    // The answer is set before the query, so a query that delivers no row gives 4. It cannot be
    // confused with 0, which is a real state, Downloading.
    int state = MagezineSaveModel::NotOnShelf;
    query(SelectStateBySid, {integerValue(int(sid))}, [&](const Row& row) {
        state = row.integer("downloadState");
        return false;
    });
    return state;
}

bool MagezineDao::updateTheStateWithSid(unsigned sid, unsigned downloadState)
{
    return execute(UpdateState, {integerValue(int(downloadState)), integerValue(int(sid))});
}

// Marks an opening: date and read state change in one statement, so a row does not get one without
// the other. The download state, set by the overload above, is left alone.
bool MagezineDao::updateTheStateWithSid(unsigned sid, std::optional<platform::TimeInterval> dateString, int readState)
{
    return execute(UpdateOpened, {dateValue(dateString), integerValue(readState), integerValue(int(sid))});
}

bool MagezineDao::updateContentLength(double contentLength, int sid)
{
    return execute(UpdateLength, {lengthValue(contentLength), integerValue(sid)});
}

bool MagezineDao::updatePercentDown(double percentDown, int sid)
{
    return execute(UpdatePercent, {percentValue(percentDown), integerValue(sid)});
}
