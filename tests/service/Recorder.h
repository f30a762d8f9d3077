/*
 * Flattens what the catalogue calls report to their delegates into JSON values, so that a test can
 * check a whole answer with one equality comparison. A test sets one Recorder as the delegate of a
 * call, runs the main loop until enough records are there, and then reads them in order of
 * arrival. The toJson overloads turn model objects into JSON for such comparisons, and failure()
 * builds the record a test expects from a failed call. A record carries the name of the delegate
 * method, so answers of different calls can share one list and still be told apart.
 */
#pragma once

#include "service/AdClickInterface.h"
#include "service/AppRecommendInterface.h"
#include "service/BarCodeSearchInterface.h"
#include "service/IndexRecommendsInterface.h"
#include "service/IndexSlideInterface.h"
#include "service/MagazineDetailInterface.h"
#include "service/MagazineDownloadPopularInterface.h"
#include "service/MagazinesInterface.h"
#include "service/MainCategoryInterface.h"
#include "service/McategoryRecommendsInterface.h"
#include "service/NewPubsInterface.h"
#include "service/PeloraReaderAccessInterface.h"
#include "service/SearchInterface.h"
#include "service/SearchTagsInterface.h"
#include "service/SlideClickInterface.h"
#include "service/SubCategory.h"
#include "service/SuggestionSendInterface.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace servicetest {

// Models as JSON objects keyed by field name; a missing text is null.
nlohmann::json toJson(const IndexSlideModel& model);
nlohmann::json toJson(const MagazinePopularModel& model);
nlohmann::json toJson(const MagezineSaveModel& model);
nlohmann::json toJson(const NewPubsModel& model);
nlohmann::json toJson(const MagezineDetailModel& model);
nlohmann::json toJson(const MainCategoryModel& model);
nlohmann::json toJson(const SubCategoryModel& model);
nlohmann::json toJson(const McategoryRecommendsModel& model);
nlohmann::json toJson(const AppRecommendModel& model);

// Converts a list in its own order by calling the overload for the element type. The overloads
// stand above the template on purpose: ordinary name lookup for toJson(*model) sees only what is
// declared before this point, and one declared further down would be found only through the
// model's own namespace.
template <class Model> nlohmann::json toJson(const std::vector<std::shared_ptr<Model>>& models)
{
    // A default json value is null, so the explicit array is what makes an empty vector come out
    // as [].
    nlohmann::json list = nlohmann::json::array();
    // The pointers are dereferenced without a check, so the vector must hold no null.
    for (const auto& model : models)
        list.push_back(toJson(*model));
    return list;
}

// Every delegate of the catalogue calls at once: each message becomes one
// JSON record {"op": name, ...arguments}.
class Recorder : public IndexSlideInterfaceDelegate,
                 public IndexRecommendsInterfaceDelegate,
                 public MagazineDownloadPopularInterfaceDelegate,
                 public NewPubsInterfaceDelegate,
                 public MagazineDetailInterfaceDelegate,
                 public MainCategoryInterfaceDelegate,
                 public SubCategoryDelegate,
                 public McategoryRecommendsInterfaceDelegate,
                 public MagazinesInterfaceDelegate,
                 public AppRecommendInterfaceDelegate,
                 public SearchTagsInterfaceDelegate,
                 public SearchInterfaceDelegate,
                 public BarCodeSearchInterfaceDelegate,
                 public PeloraReaderAccessInterfaceDelegate,
                 public SlideClickInterfaceDelegate,
                 public AdClickInterfaceDelegate,
                 public SuggestionSendInterfaceDelegate {
public:
    // Grows by one record per delegate message: the size tells a test how many answers have come,
    // the index in which order.
    std::vector<nlohmann::json> calls;
    // Runs after each record is taken (tests drop endpoints or raise here).
    std::function<void(const nlohmann::json& call)> onCall;

    void getIndexSlidePictureSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& slides) override;
    // The code is optional because a call can fail without any reply that names one, for instance
    // when its login fails or no server listens.
    void getIndexSlidePictureFailed(const std::optional<std::string>& errorCode) override;
    void getIndexRecommendsSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& recommends) override;
    void getIndexRecommendsFailed(const std::optional<std::string>& errorCode) override;
    void getMagazineDownloadPopularSuccessed(
        const std::vector<std::shared_ptr<MagazinePopularModel>>& magazines) override;
    // The spelling is that of the delegate interface. With override the compiler rejects a method
    // whose name or parameters drift from it.
    void getMagazineDownloadPopularFaild(const std::optional<std::string>& errorCode) override;
    void getNewPubsSuccessed(const std::vector<std::shared_ptr<NewPubsModel>>& groups) override;
    void getNewPubsFailed(const std::optional<std::string>& errorCode) override;
    // A single model comes as a shared_ptr, which neither the model overloads nor the vector
    // template above accept, so it has to be dereferenced for toJson.
    void getMagazineDetailSuccessed(const std::shared_ptr<MagezineDetailModel>& detail) override;
    void getMagazineDetailFailed(const std::optional<std::string>& errorCode) override;
    void getMainCategorySuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& categories) override;
    void getMainCategoryFailed(const std::optional<std::string>& errorCode) override;
    void getSubCategorySuccess(
        const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum) override;
    void getSubCategoryFailed(const std::optional<std::string>& errorCode) override;
    void getMcategoryRecommendsSuccessed(const std::shared_ptr<McategoryRecommendsModel>& recommends) override;
    void getMcategoryRecommendsFailed(const std::optional<std::string>& errorCode) override;
    void getMagazinesSuccess(
        const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum) override;
    void getMagazinesFailed(const std::optional<std::string>& errorCode) override;
    void getAppRecommendSuccessed(
        const std::vector<std::shared_ptr<AppRecommendModel>>& apps, uint32_t totalCount) override;
    void getAppRecommendFailed(const std::optional<std::string>& errorCode) override;
    // Tags arrive as MainCategoryModel, the type the main categories use, so one toJson overload
    // serves both and the op tells the records apart.
    void getSearchTagsSuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& tags) override;
    void getSearchTagsFailed(const std::optional<std::string>& errorCode) override;
    void getSearchResultSuccessed(
        const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum) override;
    void getSearchResultFaild(const std::optional<std::string>& errorCode) override;
    void getBarBookSucceed(
        const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum) override;
    void getBarBookFailed(const std::optional<std::string>& errorCode) override;

    // An absent updateurl is distinct from an empty one, while result is a plain string and cannot
    // be absent.
    void PeloraReaderProductUpdateConnectDidFinished(
        const std::string& result, const std::optional<std::string>& updateurl) override;
    void PeloraReaderProductUpdateConnectDidFailed(const std::optional<std::string>& errorCode) override;
    // The click and suggestion messages have no parameters, so a failed one brings no error code
    // with it.
    void commitSlideClickSuccessed() override;
    void commitSlideClickFailed() override;
    void commitAdClickSuccessed() override;
    void commitAdClickFailed() override;
    void commitSuggestionSuccessed() override;
    void commitSuggestionFailed() override;

private:
    void record(nlohmann::json call);
    // Failed answers have to take the same shape as failure() gives, since tests compare the two
    // for equality.
    void failed(const char* op, const std::optional<std::string>& errorCode);
};

// {"op": name, "code": error code or null}
nlohmann::json failure(const char* op, const std::optional<std::string>& errorCode = std::nullopt);

}  // namespace servicetest
