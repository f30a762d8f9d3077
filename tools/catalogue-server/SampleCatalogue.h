#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace catalogue {

struct Category {
    int id = 0;
    std::string name;
    std::string englishName;
    std::vector<int> titles;  // in the order the category lists them
};

struct Title {
    int id = 0;
    std::string name;
    std::string color;  // "#rrggbb"
    std::string pool;   // which article pool its issues draw from
    std::vector<std::string> tags;
    std::vector<std::string> barcodes;
};

struct Issue {
    int id = 0;
    int title = 0;
    std::string period;
    std::string date;  // "YYYY-MM-DD"
    std::string star;
    std::string downloadNum;
    std::string topic;  // the lead article's title
    std::string intro;
};

// A carousel entry: an issue ("magazine") or a web page of this server.
struct Slide {
    int slideId = 0;
    std::string type;
    int issue = 0;
    std::string page;
    std::string intro;
};

struct Advertisement {
    int aid = 0;
    std::string type;  // "advertise" opens `page`; anything else opens issue `target`
    std::string page;
    int target = 0;
    std::string text;
};

struct CategoryRecommends {
    std::vector<Slide> top;
    std::vector<int> middle;  // issue ids
    Advertisement bottom;
};

struct PopularEntry {
    int issue = 0;
    std::string tend;
};

struct App {
    int id = 0;
    std::string name;
    std::string color;
    std::string developer;
    std::string shortIntro;
    std::string longIntro;
};

struct WebPage {
    std::string title;
    std::vector<std::string> paragraphs;
};

struct Paging {
    int subCategoryPageSize = 5;
    int backIssuesPerPage = 5;
    int searchPageSize = 5;
    int newPubDays = 6;
};

// One article of an issue package.
struct Article {
    int aid = 0;
    std::string title;
    std::string author;
    std::vector<std::string> paragraphs;  // HTML text, may hold "<br />"
    std::vector<std::string> pages;       // page picture base names; empty: one page named by the aid
    int pictures = 0;                     // in-text pictures
};

struct DateGroup {
    std::string date;
    std::vector<const Issue*> issues;
};

// The sample catalogue, read from the JSON files of a data folder.
class SampleCatalogue {
public:
    // Reads and checks every file; nullopt with `error` filled on any fault.
    static std::optional<SampleCatalogue> load(const std::string& folder, std::string& error);

    const std::vector<Category>& categories() const { return categories_; }
    const std::vector<Title>& titles() const { return titles_; }
    const std::vector<Issue>& issues() const { return issues_; }
    const std::vector<Slide>& homeSlides() const { return homeSlides_; }
    const std::vector<int>& homeRecommends() const { return homeRecommends_; }
    const std::vector<PopularEntry>& popular() const { return popular_; }
    const std::vector<std::string>& tags() const { return tags_; }
    const std::vector<App>& apps() const { return apps_; }
    const Paging& paging() const { return paging_; }

    const Category* category(int id) const;
    const Title* title(int id) const;
    const Issue* issue(int id) const;
    const App* app(int id) const;
    const WebPage* page(const std::string& name) const;
    const CategoryRecommends* recommends(int categoryId) const;
    // Every slide of the home page and of the categories, by slide id.
    const Slide* slide(int slideId) const;
    const Advertisement* advertisement(int aid) const;

    // Newest first.
    std::vector<const Issue*> issuesOfTitle(int titleId) const;
    std::vector<const Title*> titlesOfCategory(int categoryId) const;
    // Titles whose name holds the key words, or that carry them as a tag,
    // or that belong to a category of that name; in the order of titles.json.
    std::vector<const Title*> search(const std::string& keyWords) const;
    const Title* titleForBarcode(const std::string& code) const;
    // The newest `paging().newPubDays` publication dates, newest first.
    std::vector<DateGroup> newPubs() const;
    // The articles of an issue's package; the first is the lead article.
    std::vector<Article> articlesOfIssue(int issueId) const;
    // Titles carry a colour; issues of one title vary it a little.
    std::string colorOfIssue(int issueId) const;

private:
    struct Pool {
        std::vector<std::string> lead;
        std::vector<Article> articles;
    };

    std::string parse(const std::map<std::string, nlohmann::json>& files);
    std::string check() const;

    std::vector<Category> categories_;
    std::map<int, CategoryRecommends> recommends_;
    std::vector<Title> titles_;
    std::vector<Issue> issues_;
    std::vector<Slide> homeSlides_;
    std::vector<int> homeRecommends_;
    std::vector<PopularEntry> popular_;
    std::vector<std::string> tags_;
    std::vector<App> apps_;
    std::map<std::string, WebPage> pages_;
    std::map<std::string, Pool> pools_;
    Paging paging_;
};

}  // namespace catalogue
