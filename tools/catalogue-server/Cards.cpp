/*
 * Fills in Cards for the pictures of a catalogue: covers, banners, logos, icons and article pages.
 * Nothing is drawn here; each function picks a size, a layout, a colour and texts from the
 * records. Seeds are computed from record ids, so the same record yields the same decoration each
 * time. Cards that set no layout keep the default, Poster.
 */
#include "tools/catalogue-server/Cards.h"

#include <string>

namespace catalogue {

namespace {

const char* const kWebColors[] = {"#8a3a6a", "#2a6a8a", "#6a8a2a", "#8a5a2a", "#3a3a8a"};

std::string plainText(std::string html)
{
    // Each search restarts at the beginning, so a tag that forms when another is removed goes too.
    // This exact spelling is matched; other markup stays in the text.
    for (std::string::size_type at; (at = html.find("<br />")) != std::string::npos;)
        html.replace(at, 6, "");
    return html;
}

std::string excerpt(const std::string& text, std::size_t characters)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The count rises at the first byte of each character, so the cut falls between
        // characters. With a limit of 2, "abc" is cut before "c" and gets the dots, while "ab"
        // comes back whole.
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && count++ == characters)
            return text.substr(0, i) + "……";
    }
    return text;
}

std::string titleName(const SampleCatalogue& catalogue, const Issue& issue)
{
    const Title* t = catalogue.title(issue.title);
    // An issue whose title isn't in the catalogue gets an empty name rather than a failure.
    return t ? t->name : std::string();
}

}  // namespace

Card coverCard(const SampleCatalogue& catalogue, const Issue& issue, int width, int height)
{
    Card c;
    c.width = width;
    c.height = height;
    c.color = catalogue.colorOfIssue(issue.id);
    c.heading = titleName(catalogue, issue);
    c.subheading = issue.period;
    c.body = issue.topic;
    c.seed = static_cast<unsigned>(issue.id);
    return c;
}

Card detailCard(const SampleCatalogue& catalogue, const Issue& issue)
{
    Card c;
    c.width = 600;
    c.height = 300;
    c.layout = Card::Layout::Banner;
    c.color = catalogue.colorOfIssue(issue.id);
    c.heading = issue.topic;
    c.subheading = titleName(catalogue, issue) + " · " + issue.period;
    c.body = excerpt(issue.intro, 40);
    // The offset gives this banner a different decoration from the cover of the same issue.
    c.seed = static_cast<unsigned>(issue.id) + 7u;
    return c;
}

Card slideCard(const SampleCatalogue& catalogue, const Slide& slide)
{
    Card c;
    c.width = 616;
    c.height = 260;
    c.layout = Card::Layout::Banner;
    // Stays null for slides of another type; the colour then comes from the palette and the
    // subheading is left empty.
    const Issue* issue = slide.type == "magazine" ? catalogue.issue(slide.issue) : nullptr;
    c.color = issue ? catalogue.colorOfIssue(issue->id)
                    : kWebColors[static_cast<unsigned>(slide.slideId) % std::size(kWebColors)];
    c.heading = slide.intro;
    if (issue)
        c.subheading = titleName(catalogue, *issue) + " · " + issue->period;
    c.seed = static_cast<unsigned>(slide.slideId) * 31u;
    return c;
}

Card advertisementCard(const Advertisement& advertisement)
{
    Card c;
    c.width = 616;
    c.height = 180;
    c.layout = Card::Layout::Banner;
    c.color = kWebColors[static_cast<unsigned>(advertisement.aid) % std::size(kWebColors)];
    c.heading = advertisement.text;
    c.seed = static_cast<unsigned>(advertisement.aid) * 17u;
    return c;
}

Card logoCard(const Title& title)
{
    Card c;
    c.width = 120;
    c.height = 120;
    c.layout = Card::Layout::Badge;
    c.color = title.color;
    // The full name is passed on; the Badge layout shortens it to its first two characters.
    c.heading = title.name;
    c.seed = static_cast<unsigned>(title.id);
    return c;
}

Card iconCard(const App& app)
{
    Card c;
    c.width = 114;
    c.height = 114;
    c.layout = Card::Layout::Badge;
    c.color = app.color;
    c.heading = app.name;
    c.seed = static_cast<unsigned>(app.id) * 5u;
    return c;
}

Card articlePageCard(const SampleCatalogue& catalogue, const Issue& issue, const Article& article, int page)
{
    Card c;
    c.width = kPageWidth;
    c.height = kPageHeight;
    c.color = catalogue.colorOfIssue(issue.id);
    c.heading = article.title;
    c.subheading = titleName(catalogue, issue) + " · " + issue.period + (page > 0 ? " · 续" : "");
    // Pages count from 0, and page n shows paragraph n. Past the last paragraph the title stands
    // in, also for a negative page, which becomes a huge number here.
    const std::size_t which = static_cast<std::size_t>(page);
    // Three lines, ending well above the page's bottom edge, where the reader
    // lays its read button.
    c.body = excerpt(plainText(which < article.paragraphs.size() ? article.paragraphs[which] : article.title), 30);
    // The page number is part of the seed, so neighbouring pages of an article differ in
    // decoration.
    c.seed = static_cast<unsigned>(article.aid) * 3u + static_cast<unsigned>(page);
    return c;
}

Card articlePictureCard(const SampleCatalogue& catalogue, const Issue& issue, const Article& article, int picture)
{
    Card c;
    c.width = 600;
    c.height = 400;
    c.layout = Card::Layout::Banner;
    c.color = catalogue.colorOfIssue(issue.id);
    c.heading = "图" + std::to_string(picture);
    c.subheading = article.title;
    c.body = article.author;
    c.seed = static_cast<unsigned>(article.aid) * 11u + static_cast<unsigned>(picture);
    return c;
}

}  // namespace catalogue
