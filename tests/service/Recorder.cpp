/*
 * Turns service callbacks into JSON objects that tests can compare. Each callback builds an object
 * whose "op" is its own method name, converts models through the toJson overloads, and passes it
 * to record(), which appends it to calls and then notifies onCall. Failures that carry an error
 * code go through failed() and failure() first, so they share one shape. Calls therefore stand in
 * the order in which the callbacks arrived.
 */
#include "tests/service/Recorder.h"

using nlohmann::json;

namespace servicetest {

namespace {

// An absent value becomes JSON null, not an empty string, so a missing field and one that came as
// "" stay distinct in a comparison.
json text(const std::optional<std::string>& value) { return value ? json(*value) : json(); }

}  // namespace

json toJson(const IndexSlideModel& m)
{
    // nlohmann::json makes an object of a braced list when every element is a pair that starts
    // with a string, so {{"sid", 7}, {"link", nullptr}} becomes {"sid":7,"link":null}. Adding an
    // element of another form would turn the whole result into an array. Keys are the field names,
    // and absent optionals keep their key with a null value.
    return {{"slideId", m.slideId}, {"intro", text(m.intro)}, {"sid", m.sid}, {"imageString", text(m.imageString)},
        {"link", text(m.link)}, {"type", text(m.type)}};
}

json toJson(const MagazinePopularModel& m)
{
    return {{"sid", m.sid}, {"period", text(m.period)}, {"imageCover", text(m.imageCover)}, {"date", text(m.date)},
        {"name", text(m.name)}, {"star", text(m.star)}, {"tend", text(m.tend)}, {"downLoadUrl", text(m.downLoadUrl)},
        {"downLoadNum", text(m.downLoadNum)}};
}

json toJson(const MagezineSaveModel& m)
{
    // downloadState is written as the model holds it, while the optional strings pass through
    // text() and may be null.
    return {{"sid", m.sid}, {"name", text(m.name)}, {"logoPath", text(m.logoPath)}, {"filePath", text(m.filePath)},
        {"fileUrl", text(m.fileUrl)}, {"downloadState", m.downloadState}};
}

// Nested: the group's date sits beside its converted publications, so one group compares as a
// whole.
json toJson(const NewPubsModel& m) { return {{"dateString", text(m.dateString)}, {"arrayPub", toJson(m.arrayPub)}}; }

json toJson(const MagezineDetailModel& m)
{
    // A default-constructed json is null, so an unset historyArray still yields the key, with null
    // as its value. The check must come before the dereference.
    json history;
    if (m.historyArray)
        history = toJson(*m.historyArray);
    return {{"sid", m.sid}, {"period", text(m.period)}, {"series", m.series}, {"downLoadNum", text(m.downLoadNum)},
        {"historyArray", history}, {"name", text(m.name)}, {"imageDetail", text(m.imageDetail)},
        {"starDetail", text(m.starDetail)}, {"star", text(m.star)}, {"intro", text(m.intro)},
        {"downLoadUrl", text(m.downLoadUrl)}, {"imageCover", text(m.imageCover)}};
}

json toJson(const MainCategoryModel& m)
{
    return {{"mcategoryid", m.mcategoryid}, {"ename", text(m.ename)}, {"mname", text(m.mname)}};
}

json toJson(const SubCategoryModel& m)
{
    return {{"scategoryId", m.scategoryId}, {"logoUrl", text(m.logoUrl)}, {"sname", text(m.sname)},
        {"lastUpdate", text(m.lastUpdate)}};
}

json toJson(const McategoryRecommendsModel& m)
{
    // These three fields are handed to the JSON library directly, without text() or a toJson
    // overload.
    return {{"middleArray", m.middleArray}, {"topArray", m.topArray}, {"bottomDic", m.bottomDic}};
}

json toJson(const AppRecommendModel& m)
{
    return {{"sid", m.sid}, {"icon", text(m.icon)}, {"lIntro", text(m.lIntro)}, {"sIntro", text(m.sIntro)},
        {"name", text(m.name)}, {"developer", text(m.developer)}, {"downLoad", text(m.downLoad)}};
}

// Builds the failure object without recording it, so the same shape can be had without a Recorder.
// "code" is present even when there is no error code: failure("getNewPubsFailed", std::nullopt)
// gives {"code":null,"op":"getNewPubsFailed"}.
json failure(const char* op, const std::optional<std::string>& errorCode)
{
    return {{"op", op}, {"code", text(errorCode)}};
}

void Recorder::record(json call)
{
    // Appended before onCall runs, so a callback that looks at calls already finds this one there.
    // onCall gets the local object rather than the stored element, so it stays valid even if the
    // callback changes calls.
    calls.push_back(call);
    // onCall is optional; with none set, the call is only stored.
    if (onCall)
        onCall(call);
}

void Recorder::failed(const char* op, const std::optional<std::string>& errorCode) { record(failure(op, errorCode)); }

void Recorder::getIndexSlidePictureSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& slides)
{
    // Results that arrive as a list go under "models"; those that arrive as a single object go
    // under "model". Expected values must use the matching key.
    record({{"op", "getIndexSlidePictureSuccessed"}, {"models", toJson(slides)}});
}
void Recorder::getIndexSlidePictureFailed(const std::optional<std::string>& code)
{
    failed("getIndexSlidePictureFailed", code);
}
void Recorder::getIndexRecommendsSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& recommends)
{
    record({{"op", "getIndexRecommendsSuccessed"}, {"models", toJson(recommends)}});
}
void Recorder::getIndexRecommendsFailed(const std::optional<std::string>& code)
{
    failed("getIndexRecommendsFailed", code);
}
void Recorder::getMagazineDownloadPopularSuccessed(const std::vector<std::shared_ptr<MagazinePopularModel>>& magazines)
{
    record({{"op", "getMagazineDownloadPopularSuccessed"}, {"models", toJson(magazines)}});
}
void Recorder::getMagazineDownloadPopularFaild(const std::optional<std::string>& code)
{
    // The op string repeats the method name letter for letter, including this spelling, because
    // expectations match on it.
    failed("getMagazineDownloadPopularFaild", code);
}
void Recorder::getNewPubsSuccessed(const std::vector<std::shared_ptr<NewPubsModel>>& groups)
{
    record({{"op", "getNewPubsSuccessed"}, {"models", toJson(groups)}});
}
void Recorder::getNewPubsFailed(const std::optional<std::string>& code) { failed("getNewPubsFailed", code); }
void Recorder::getMagazineDetailSuccessed(const std::shared_ptr<MagezineDetailModel>& detail)
{
    // The model is dereferenced without a check, so a success callback with a single model must be
    // given a non-null pointer.
    record({{"op", "getMagazineDetailSuccessed"}, {"model", toJson(*detail)}});
}
void Recorder::getMagazineDetailFailed(const std::optional<std::string>& code)
{
    failed("getMagazineDetailFailed", code);
}
void Recorder::getMainCategorySuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& categories)
{
    record({{"op", "getMainCategorySuccessed"}, {"models", toJson(categories)}});
}
void Recorder::getMainCategoryFailed(const std::optional<std::string>& code) { failed("getMainCategoryFailed", code); }
void Recorder::getSubCategorySuccess(
    const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum)
{
    // totalCount and pageNum are recorded as received and not compared with the number of models,
    // so a page of 2 titles out of 40 shows both figures.
    record({{"op", "getSubCategorySuccess"}, {"models", toJson(titles)}, {"totalCount", totalCount},
        {"pageNum", pageNum}});
}
void Recorder::getSubCategoryFailed(const std::optional<std::string>& code) { failed("getSubCategoryFailed", code); }
void Recorder::getMcategoryRecommendsSuccessed(const std::shared_ptr<McategoryRecommendsModel>& recommends)
{
    record({{"op", "getMcategoryRecommendsSuccessed"}, {"model", toJson(*recommends)}});
}
void Recorder::getMcategoryRecommendsFailed(const std::optional<std::string>& code)
{
    failed("getMcategoryRecommendsFailed", code);
}
void Recorder::getMagazinesSuccess(
    const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum)
{
    // Here a page of magazines comes inside one detail model, hence "model" together with the
    // paging figures.
    record({{"op", "getMagazinesSuccess"}, {"model", toJson(*magazines)}, {"totalCount", totalCount},
        {"pageNum", pageNum}});
}
void Recorder::getMagazinesFailed(const std::optional<std::string>& code) { failed("getMagazinesFailed", code); }
void Recorder::getAppRecommendSuccessed(
    const std::vector<std::shared_ptr<AppRecommendModel>>& apps, uint32_t totalCount)
{
    // This callback has a total but no page number, so the object has no "pageNum" key.
    record({{"op", "getAppRecommendSuccessed"}, {"models", toJson(apps)}, {"totalCount", totalCount}});
}
void Recorder::getAppRecommendFailed(const std::optional<std::string>& code) { failed("getAppRecommendFailed", code); }
void Recorder::getSearchTagsSuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& tags)
{
    record({{"op", "getSearchTagsSuccessed"}, {"models", toJson(tags)}});
}
void Recorder::getSearchTagsFailed(const std::optional<std::string>& code) { failed("getSearchTagsFailed", code); }
void Recorder::getSearchResultSuccessed(
    const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum)
{
    record({{"op", "getSearchResultSuccessed"}, {"models", toJson(titles)}, {"totalCount", totalCount},
        {"pageNum", pageNum}});
}
void Recorder::getSearchResultFaild(const std::optional<std::string>& code) { failed("getSearchResultFaild", code); }
void Recorder::getBarBookSucceed(
    const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum)
{
    record(
        {{"op", "getBarBookSucceed"}, {"model", toJson(*magazines)}, {"totalCount", totalCount}, {"pageNum", pageNum}});
}
void Recorder::getBarBookFailed(const std::optional<std::string>& code) { failed("getBarBookFailed", code); }

void Recorder::PeloraReaderProductUpdateConnectDidFinished(
    const std::string& result, const std::optional<std::string>& updateurl)
{
    // result is a plain string and is written as is; updateurl may be absent and then becomes
    // null.
    record({{"op", "PeloraReaderProductUpdateConnectDidFinished"}, {"result", result}, {"updateurl", text(updateurl)}});
}
void Recorder::PeloraReaderProductUpdateConnectDidFailed(const std::optional<std::string>& code)
{
    failed("PeloraReaderProductUpdateConnectDidFailed", code);
}
// The commit callbacks take no arguments, so their objects hold "op" alone. That goes for the
// failures too: commitSlideClickFailed records {"op":"commitSlideClickFailed"} with no "code" key,
// unlike the objects made by failure().
void Recorder::commitSlideClickSuccessed() { record({{"op", "commitSlideClickSuccessed"}}); }
void Recorder::commitSlideClickFailed() { record({{"op", "commitSlideClickFailed"}}); }
void Recorder::commitAdClickSuccessed() { record({{"op", "commitAdClickSuccessed"}}); }
void Recorder::commitAdClickFailed() { record({{"op", "commitAdClickFailed"}}); }
void Recorder::commitSuggestionSuccessed() { record({{"op", "commitSuggestionSuccessed"}}); }
void Recorder::commitSuggestionFailed() { record({{"op", "commitSuggestionFailed"}}); }

}  // namespace servicetest
