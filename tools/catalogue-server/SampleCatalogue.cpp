/*
 * Reads the sample data from JSON files and answers the lookups on it. load parses all files, then
 * has parse fill the lists and check verify the references between them, and gives out a catalogue
 * only when both succeed. Later methods rely on that and follow references without testing them.
 * Articles and issue colours are not stored but computed from an issue's position among the issues
 * of its title.
 */
#include "tools/catalogue-server/SampleCatalogue.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace catalogue {

namespace {

using nlohmann::json;

// parse fetches files by these names with at(). A file it reads must be listed here, or the map
// throws std::out_of_range, which parse does not catch.
const char* const kFiles[] = {"categories.json", "titles.json", "issues.json", "home.json",
                              "apps.json",       "pages.json",  "articles.json", "paging.json"};

std::string lowerAscii(std::string text)
{
    // The cast is needed because tolower is undefined for negative char values, which the bytes of
    // UTF-8 text can be.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    // The second search cannot fail, since a character that is not white space was found above.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool contains(const std::string& haystack, const std::string& needle)
{
    // An empty needle would match every text; search returns early for an empty key.
    return lowerAscii(haystack).find(lowerAscii(needle)) != std::string::npos;
}

Slide slideFrom(const json& j)
{
    Slide s;
    s.slideId = j.at("slide_id").get<int>();
    s.type = j.at("type").get<std::string>();
    // A slide leads either to an issue or to a page, so both fields are optional here; check
    // demands the one that fits the type.
    s.issue = j.value("id", 0);
    s.page = j.value("page", std::string());
    s.intro = j.at("intro").get<std::string>();
    return s;
}

Article articleFrom(const json& j)
{
    // Only the text comes from the file. articlesOfIssue sets the id and the picture count.
    Article a;
    a.title = j.at("title").get<std::string>();
    a.author = j.value("author", std::string());
    a.paragraphs = j.at("paragraphs").get<std::vector<std::string>>();
    return a;
}

}  // namespace

std::optional<SampleCatalogue> SampleCatalogue::load(const std::string& folder, std::string& error)
{
    std::map<std::string, json> files;
    for (const char* name : kFiles) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        if (!in) {
            error = "cannot read " + folder + "/" + name;
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions switched off, a syntax error gives a discarded value, which is tested
        // next.
        json parsed = json::parse(text.str(), nullptr, false);
        if (parsed.is_discarded()) {
            error = folder + "/" + name + " is not valid JSON";
            return std::nullopt;
        }
        files[name] = std::move(parsed);
    }
    SampleCatalogue catalogue;
    // check runs only on a complete parse, because it looks up entries across all the lists. An
    // empty string means success for both.
    error = catalogue.parse(files);
    if (error.empty())
        error = catalogue.check();
    if (!error.empty())
        return std::nullopt;
    return catalogue;
}

std::string SampleCatalogue::parse(const std::map<std::string, json>& files)
{
    // at() throws for a missing key and get() for a wrong type; the catch below turns either into
    // the error text. The lists may then be half filled, and load drops the catalogue.
    try {
        for (const json& j : files.at("categories.json")) {
            Category c;
            c.id = j.at("mcategoryid").get<int>();
            c.name = j.at("mname").get<std::string>();
            c.englishName = j.at("ename").get<std::string>();
            c.titles = j.at("titles").get<std::vector<int>>();
            const json& r = j.at("recommends");
            CategoryRecommends rec;
            for (const json& s : r.at("top"))
                rec.top.push_back(slideFrom(s));
            rec.middle = r.at("middle").get<std::vector<int>>();
            const json& b = r.at("bottom");
            rec.bottom.aid = b.at("aid").get<int>();
            rec.bottom.type = b.at("type").get<std::string>();
            rec.bottom.page = b.value("page", std::string());
            rec.bottom.target = b.value("target", 0);
            rec.bottom.text = b.at("text").get<std::string>();
            // Each category gets an entry here, even with empty lists, which is why check can use
            // at() on this map.
            recommends_[c.id] = std::move(rec);
            categories_.push_back(std::move(c));
        }
        for (const json& j : files.at("titles.json")) {
            Title t;
            t.id = j.at("scategoryid").get<int>();
            t.name = j.at("sname").get<std::string>();
            t.color = j.at("color").get<std::string>();
            t.pool = j.at("pool").get<std::string>();
            t.tags = j.at("tags").get<std::vector<std::string>>();
            t.barcodes = j.at("barcodes").get<std::vector<std::string>>();
            titles_.push_back(std::move(t));
        }
        for (const json& j : files.at("issues.json")) {
            Issue i;
            i.id = j.at("id").get<int>();
            i.title = j.at("title").get<int>();
            i.period = j.at("period").get<std::string>();
            i.date = j.at("date").get<std::string>();
            i.star = j.at("star").get<std::string>();
            i.downloadNum = j.at("download_num").get<std::string>();
            i.topic = j.at("topic").get<std::string>();
            i.intro = j.at("intro").get<std::string>();
            issues_.push_back(std::move(i));
        }
        const json& home = files.at("home.json");
        for (const json& s : home.at("slides"))
            homeSlides_.push_back(slideFrom(s));
        homeRecommends_ = home.at("recommends").get<std::vector<int>>();
        for (const json& p : home.at("popular"))
            popular_.push_back({p.at("id").get<int>(), p.at("tend").get<std::string>()});
        tags_ = home.at("tags").get<std::vector<std::string>>();
        for (const json& j : files.at("apps.json")) {
            App a;
            a.id = j.at("id").get<int>();
            a.name = j.at("name").get<std::string>();
            a.color = j.at("color").get<std::string>();
            a.developer = j.at("developer").get<std::string>();
            a.shortIntro = j.at("s_intro").get<std::string>();
            a.longIntro = j.at("l_intro").get<std::string>();
            apps_.push_back(std::move(a));
        }
        for (const auto& [name, j] : files.at("pages.json").items())
            pages_[name] = {j.at("title").get<std::string>(), j.at("paragraphs").get<std::vector<std::string>>()};
        for (const auto& [name, j] : files.at("articles.json").items()) {
            Pool pool;
            pool.lead = j.at("lead").get<std::vector<std::string>>();
            for (const json& a : j.at("articles"))
                pool.articles.push_back(articleFrom(a));
            pools_[name] = std::move(pool);
        }
        const json& paging = files.at("paging.json");
        paging_.subCategoryPageSize = paging.at("sub_category_page_size").get<int>();
        paging_.backIssuesPerPage = paging.at("magazines_back_issues_per_page").get<int>();
        paging_.searchPageSize = paging.at("search_page_size").get<int>();
        paging_.newPubDays = paging.at("new_pub_days").get<int>();
    } catch (const json::exception& e) {
        return std::string("sample data: ") + e.what();
    }
    return {};
}

std::string SampleCatalogue::check() const
{
    // Returns the first problem found. The rules kept here carry other methods: articlesOfIssue
    // follows an issue to its title and pool, and titlesOfCategory adds its titles, without
    // testing for null. Loosen a rule only together with the code that leans on it.
    std::set<int> seen;
    for (const Issue& i : issues_) {
        if (!seen.insert(i.id).second)
            return "issue " + std::to_string(i.id) + " appears twice";
        if (!title(i.title))
            return "issue " + std::to_string(i.id) + " names an unknown title";
        // Only the length is tested. Dates are compared as text elsewhere, which gives calendar
        // order only because year, month and day have fixed widths: "2024-03-09" sorts before
        // "2024-11-01".
        if (i.date.size() != 10)
            return "issue " + std::to_string(i.id) + " has a date that is not YYYY-MM-DD";
    }
    for (const Title& t : titles_) {
        if (!pools_.count(t.pool))
            return "title " + std::to_string(t.id) + " names an unknown article pool";
        if (issuesOfTitle(t.id).empty())
            return "title " + std::to_string(t.id) + " has no issue";
    }
    auto checkSlide = [this](const Slide& s) -> std::string {
        // "magazine" slides need a known issue; every other type needs a known page.
        if (s.type == "magazine" && !issue(s.issue))
            return "slide " + std::to_string(s.slideId) + " names an unknown issue";
        if (s.type != "magazine" && !page(s.page))
            return "slide " + std::to_string(s.slideId) + " names an unknown page";
        return {};
    };
    for (const Slide& s : homeSlides_)
        if (auto e = checkSlide(s); !e.empty())
            return e;
    for (const Category& c : categories_) {
        for (int t : c.titles)
            if (!title(t))
                return "category " + std::to_string(c.id) + " names an unknown title";
        const CategoryRecommends& r = recommends_.at(c.id);
        for (const Slide& s : r.top)
            if (auto e = checkSlide(s); !e.empty())
                return e;
        for (int i : r.middle)
            if (!issue(i))
                return "category " + std::to_string(c.id) + " recommends an unknown issue";
        // The conditional picks the test: an "advertise" banner must name a known page, any other
        // type a known issue.
        if (r.bottom.type == "advertise" ? !page(r.bottom.page) : !issue(r.bottom.target))
            return "advertisement " + std::to_string(r.bottom.aid) + " has no target";
    }
    for (int i : homeRecommends_)
        if (!issue(i))
            return "the home page recommends an unknown issue";
    for (const PopularEntry& p : popular_)
        if (!issue(p.issue))
            return "the ranking names an unknown issue";
    if (paging_.subCategoryPageSize < 1 || paging_.backIssuesPerPage < 1 || paging_.searchPageSize < 1)
        return "page sizes must be at least 1";
    return {};
}

const Category* SampleCatalogue::category(int id) const
{
    // The pointer goes into the list itself and is valid only while the catalogue lives and the
    // list is unchanged. If an id occurs twice, the first entry wins; the same holds for titles
    // and apps, while check refuses duplicate issue ids.
    auto it = std::find_if(categories_.begin(), categories_.end(), [id](const Category& c) { return c.id == id; });
    return it == categories_.end() ? nullptr : &*it;
}

const Title* SampleCatalogue::title(int id) const
{
    auto it = std::find_if(titles_.begin(), titles_.end(), [id](const Title& t) { return t.id == id; });
    return it == titles_.end() ? nullptr : &*it;
}

const Issue* SampleCatalogue::issue(int id) const
{
    auto it = std::find_if(issues_.begin(), issues_.end(), [id](const Issue& i) { return i.id == id; });
    return it == issues_.end() ? nullptr : &*it;
}

const App* SampleCatalogue::app(int id) const
{
    auto it = std::find_if(apps_.begin(), apps_.end(), [id](const App& a) { return a.id == id; });
    return it == apps_.end() ? nullptr : &*it;
}

const WebPage* SampleCatalogue::page(const std::string& name) const
{
    auto it = pages_.find(name);
    return it == pages_.end() ? nullptr : &it->second;
}

const CategoryRecommends* SampleCatalogue::recommends(int categoryId) const
{
    auto it = recommends_.find(categoryId);
    return it == recommends_.end() ? nullptr : &it->second;
}

const Slide* SampleCatalogue::slide(int slideId) const
{
    // Home slides are searched first, so one of them hides a category slide with the same id.
    for (const Slide& s : homeSlides_)
        if (s.slideId == slideId)
            return &s;
    for (const auto& [id, r] : recommends_)
        for (const Slide& s : r.top)
            if (s.slideId == slideId)
                return &s;
    return nullptr;
}

const Advertisement* SampleCatalogue::advertisement(int aid) const
{
    // Advertisements have no list of their own; each is the bottom entry of a category's
    // recommendations.
    for (const auto& [id, r] : recommends_)
        if (r.bottom.aid == aid)
            return &r.bottom;
    return nullptr;
}

std::vector<const Issue*> SampleCatalogue::issuesOfTitle(int titleId) const
{
    std::vector<const Issue*> found;
    for (const Issue& i : issues_)
        if (i.title == titleId)
            found.push_back(&i);
    // Newest first, and the higher id first on the same date. As issue ids are unique, the order
    // is fully determined. articlesOfIssue and colorOfIssue use the position in this list, so
    // adding a newer issue moves the older ones down and changes their articles and colours.
    std::stable_sort(found.begin(), found.end(), [](const Issue* a, const Issue* b) {
        return a->date != b->date ? a->date > b->date : a->id > b->id;
    });
    return found;
}

std::vector<const Title*> SampleCatalogue::titlesOfCategory(int categoryId) const
{
    std::vector<const Title*> found;
    // Keeps the order the category gives. An unknown category yields an empty list, and check has
    // made sure that title() finds each id.
    if (const Category* c = category(categoryId))
        for (int id : c->titles)
            found.push_back(title(id));
    return found;
}

std::vector<const Title*> SampleCatalogue::search(const std::string& keyWords) const
{
    std::vector<const Title*> found;
    // Without this, spaces around the key would have to occur in the name or tag as well. A key of
    // white space alone finds nothing.
    const std::string key = trimmed(keyWords);
    if (key.empty())
        return found;
    for (const Title& t : titles_) {
        // A part of the name or of a tag is enough, without regard to ASCII case.
        bool match = contains(t.name, key);
        for (const std::string& tag : t.tags)
            match = match || contains(tag, key);
        // A category counts only when the key is its whole name in either language; it then brings
        // in all its titles. A title is added once, however many ways it matches, and the result
        // keeps the order of titles_.
        for (const Category& c : categories_)
            if (lowerAscii(c.name) == lowerAscii(key) || lowerAscii(c.englishName) == lowerAscii(key))
                match = match || std::count(c.titles.begin(), c.titles.end(), t.id) > 0;
        if (match)
            found.push_back(&t);
    }
    return found;
}

const Title* SampleCatalogue::titleForBarcode(const std::string& code) const
{
    // The code must match exactly. If two titles list the same barcode, the earlier one is
    // returned.
    for (const Title& t : titles_)
        if (std::count(t.barcodes.begin(), t.barcodes.end(), code) > 0)
            return &t;
    return nullptr;
}

std::vector<DateGroup> SampleCatalogue::newPubs() const
{
    // The set drops repeated dates, and std::greater puts the newest first.
    std::set<std::string, std::greater<>> dates;
    for (const Issue& i : issues_)
        dates.insert(i.date);
    std::vector<DateGroup> groups;
    for (const std::string& date : dates) {
        // The limit counts dates that have issues, not calendar days: with a limit of 2 and issues
        // on the 1st, 8th and 20th, the groups are the 20th and the 8th. A limit of 0 or less
        // gives no groups.
        if (static_cast<int>(groups.size()) >= paging_.newPubDays)
            break;
        DateGroup g{date, {}};
        for (const Issue& i : issues_)
            if (i.date == date)
                g.issues.push_back(&i);
        groups.push_back(std::move(g));
    }
    return groups;
}

std::vector<Article> SampleCatalogue::articlesOfIssue(int issueId) const
{
    std::vector<Article> articles;
    const Issue* i = issue(issueId);
    if (!i)
        return articles;
    // Neither lookup can fail, as check has verified the issue's title and that title's pool.
    const Pool& pool = pools_.at(title(i->title)->pool);
    // The lead article spans two pages and names them; the others have one
    // page named after their id.
    Article lead;
    lead.title = i->topic;
    lead.author = "本刊编辑部";
    lead.paragraphs.push_back(i->intro);
    // The issue's own intro stays the first paragraph; the lead text shared through the pool
    // follows it.
    lead.paragraphs.insert(lead.paragraphs.end(), pool.lead.begin(), pool.lead.end());
    lead.pages = {"page1", "page2"};
    lead.pictures = 2;
    articles.push_back(std::move(lead));

    auto siblings = issuesOfTitle(i->title);
    // Compares addresses, which works because `siblings` points into the same list as `i`. The
    // issue is among its title's issues, so the position is always valid.
    auto position = std::find(siblings.begin(), siblings.end(), i) - siblings.begin();
    const std::size_t poolSize = pool.articles.size();
    // Starts one article further for each older issue, so that neighbouring issues differ. With 5
    // articles in the pool and position 4, it takes numbers 4, 0 and 1. The test against poolSize
    // avoids repeats in a small pool and a division by zero in an empty one.
    for (std::size_t k = 0; k < 3 && k < poolSize; ++k) {
        Article a = pool.articles[(static_cast<std::size_t>(position) + k) % poolSize];
        a.pictures = 1;
        articles.push_back(std::move(a));
    }
    // Issue 12 gets articles 121 to 124. At most four articles are made, so the last digit never
    // carries over and ids of different issues cannot collide.
    for (std::size_t k = 0; k < articles.size(); ++k)
        articles[k].aid = issueId * 10 + static_cast<int>(k) + 1;
    return articles;
}

std::string SampleCatalogue::colorOfIssue(int issueId) const
{
    const Issue* i = issue(issueId);
    const Title* t = i ? title(i->title) : nullptr;
    // Also reached for an unknown issue. Seven characters, as in "#204060", are needed for the
    // three two-digit pieces cut out below.
    if (!t || t->color.size() != 7)
        return "#606060";
    // Lighten a little per issue so that the covers of one title differ.
    auto siblings = issuesOfTitle(t->id);
    auto position = static_cast<int>(std::find(siblings.begin(), siblings.end(), i) - siblings.begin());
    char out[8];
    int rgb[3];
    // Adds 14 per step to each channel and starts over after four issues. "#204060" stays as it is
    // at position 0, becomes "#2e4e6e" at position 1, and is the same again at position 4. The cap
    // of 255 keeps each channel at two hex digits, so the text fits `out` with its end mark.
    for (int k = 0; k < 3; ++k) {
        int v = std::stoi(t->color.substr(1 + 2 * k, 2), nullptr, 16);
        rgb[k] = std::min(255, v + (position % 4) * 14);
    }
    std::snprintf(out, sizeof out, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return out;
}

}  // namespace catalogue
