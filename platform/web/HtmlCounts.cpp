/*
 * Rewrites the colspan and rowspan attributes of a page so that the grids of its tables stay
 * within limits. boundHtmlCounts runs a TagScanner over the page and hands each tag to a
 * SpanBounder, which keeps a stack of open tables, collects their cells and notes where the span
 * attributes sit. When a table closes, its spans are cut to its rows and the grid cells they add
 * are charged to a budget shared by the whole page. Spans are final only after finish() has closed
 * the tables left open, so rewrite() comes last.
 */
#include "platform/web/HtmlCounts.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only the text is lowered, so word must already be lower case. An at beyond the end of the text
// is allowed and gives false, because std::min keeps the subtraction from wrapping.
bool startsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - std::min(at, text.size()) < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (lowered(text[at + i]) != word[i])
            return false;
    }
    return true;
}

struct Attribute {
    std::string name;  // lower case
    std::string value;
    size_t begin = 0;  // the whole attribute, name to the end of its value
    size_t end = 0;
};

struct Tag {
    std::string name;  // lower case
    bool isEnd = false;
    std::vector<Attribute> attributes;
};

// Finds the tags of a page the way an HTML parser's tokenizer does, so
// that every tag the parser will see is seen here too. Where the two could
// differ, this one errs towards finding a tag (a tag found in vain is only
// rewritten in vain).
class TagScanner {
public:
    explicit TagScanner(std::string_view html)
        : html_(html)
    {
    }

    // Skips markup that is not a tag and returns the next start or end tag, in page order. Each
    // branch moves pos_ forward, so the loop ends.
    std::optional<Tag> next()
    {
        while (pos_ < html_.size()) {
            size_t open = html_.find('<', pos_);
            if (open == std::string_view::npos)
                break;
            pos_ = open;
            if (startsWithNoCase(html_, pos_, "<!--")) {
                skipComment();
            } else if (at(pos_ + 1) == '!' || at(pos_ + 1) == '?') {
                // A doctype, a processing instruction or the like ends at the first ">", quoted or
                // not.
                skipTo('>');
            } else if (at(pos_ + 1) == '/' && isLetter(at(pos_ + 2))) {
                pos_ += 2;
                return readTag(true);
            } else if (at(pos_ + 1) == '/') {
                skipTo('>');
            } else if (isLetter(at(pos_ + 1))) {
                pos_ += 1;
                Tag tag = readTag(false);
                // Must follow readTag, since raw text starts after the tag's ">". The end tag is
                // left in place for the next call to return.
                skipRawText(tag.name);
                return tag;
            } else {
                // A "<" before anything else, as in "a < b", is plain text.
                ++pos_;
            }
        }
        pos_ = html_.size();
        return std::nullopt;
    }

private:
    // Reading past the end gives a null character, which is no space, letter or delimiter, so
    // callers can look ahead without checking the length.
    char at(size_t i) const { return i < html_.size() ? html_[i] : '\0'; }

    void skipTo(char c)
    {
        size_t found = html_.find(c, pos_);
        pos_ = found == std::string_view::npos ? html_.size() : found + 1;
    }

    // "<!-->" and "<!--->" end at once; otherwise "-->" or "--!>" ends it.
    void skipComment()
    {
        size_t body = pos_ + 4;
        if (at(body) == '>') {
            pos_ = body + 1;
            return;
        }
        if (at(body) == '-' && at(body + 1) == '>') {
            pos_ = body + 2;
            return;
        }
        size_t plain = html_.find("-->", body);
        size_t bang = html_.find("--!>", body);
        // npos is the largest size_t, so the minimum picks whichever ending exists or comes first,
        // and is npos only when both are missing. An unclosed comment runs to the end of the page.
        size_t end = std::min(plain, bang);
        pos_ = end == std::string_view::npos ? html_.size() : end + (end == plain ? 3 : 4);
    }

    // The text of these elements holds no tags until their end tag.
    void skipRawText(const std::string& name)
    {
        static const char* const raw[] = {"script", "style", "xmp", "iframe", "noembed", "noframes", "title",
            "textarea"};
        // Nothing ends plaintext, so the rest of the page is text.
        if (name == "plaintext") {
            pos_ = html_.size();
            return;
        }
        if (std::find(std::begin(raw), std::end(raw), name) == std::end(raw))
            return;
        std::string closing = "</" + name;
        for (size_t from = pos_;;) {
            size_t found = html_.find("</", from);
            if (found == std::string_view::npos) {
                pos_ = html_.size();
                return;
            }
            // The name must end here too: "</styles>" does not close a style element.
            char after = at(found + closing.size());
            if (startsWithNoCase(html_, found, closing) && (isSpace(after) || after == '/' || after == '>')) {
                pos_ = found;
                return;
            }
            from = found + 2;
        }
    }

    // From just after "<" or "</"; ends after the tag's ">" (or at the end
    // of the page, where the tag still counts).
    Tag readTag(bool isEnd)
    {
        Tag tag;
        tag.isEnd = isEnd;
        // Names are lowered while being read, so later comparisons can use plain equality.
        while (pos_ < html_.size() && !isSpace(html_[pos_]) && html_[pos_] != '/' && html_[pos_] != '>')
            tag.name += lowered(html_[pos_++]);
        for (;;) {
            while (pos_ < html_.size() && (isSpace(html_[pos_]) || html_[pos_] == '/'))
                ++pos_;
            if (pos_ >= html_.size())
                return tag;
            if (html_[pos_] == '>') {
                ++pos_;
                return tag;
            }
            // The character here is no space, "/" or ">", so readAttribute takes at least one
            // character and the loop makes progress.
            tag.attributes.push_back(readAttribute());
        }
    }

    Attribute readAttribute()
    {
        Attribute attribute;
        attribute.begin = pos_;
        // A name may begin with "=", and takes everything up to the next break.
        do
            attribute.name += lowered(html_[pos_++]);
        while (pos_ < html_.size() && !isSpace(html_[pos_]) && html_[pos_] != '/' && html_[pos_] != '>'
            && html_[pos_] != '=');
        // Set before looking for "=", so that an attribute without a value does not include the
        // spaces after it. In "<td colspan >" the range covers just "colspan".
        attribute.end = pos_;
        size_t after = pos_;
        while (after < html_.size() && isSpace(html_[after]))
            ++after;
        // pos_ is still at the end of the name here; the spaces skipped with after are left to
        // readTag.
        if (at(after) != '=')
            return attribute;
        pos_ = after + 1;
        while (pos_ < html_.size() && isSpace(html_[pos_]))
            ++pos_;
        char quote = at(pos_);
        if (quote == '"' || quote == '\'') {
            size_t close = html_.find(quote, pos_ + 1);
            size_t stop = close == std::string_view::npos ? html_.size() : close;
            attribute.value = std::string(html_.substr(pos_ + 1, stop - pos_ - 1));
            pos_ = close == std::string_view::npos ? html_.size() : close + 1;
        } else {
            size_t start = pos_;
            // A "/" belongs to an unquoted value, so "colspan=2/" has the value "2/".
            while (pos_ < html_.size() && !isSpace(html_[pos_]) && html_[pos_] != '>')
                ++pos_;
            attribute.value = std::string(html_.substr(start, pos_ - start));
        }
        attribute.end = pos_;
        return attribute;
    }

    std::string_view html_;
    size_t pos_ = 0;
};

// Numeric character references become their character (anything outside
// ASCII becomes a character no number holds), as the parser will read them.
std::string decodedNumerically(const std::string& value)
{
    // For example "&#51;", "&#x33;" and "&#51" all become "3", while "&#;" stays as written.
    std::string out;
    for (size_t i = 0; i < value.size();) {
        if (value[i] != '&' || i + 2 >= value.size() || value[i + 1] != '#') {
            out += value[i++];
            continue;
        }
        size_t j = i + 2;
        bool hex = value[j] == 'x' || value[j] == 'X';
        if (hex)
            ++j;
        uint32_t code = 0;
        size_t digits = j;
        for (; j < value.size(); ++j) {
            char c = lowered(value[j]);
            int digit = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                break;
            // Capping just above the last Unicode code point keeps a long run of digits from
            // wrapping around to a small number.
            code = std::min<uint32_t>(code * (hex ? 16 : 10) + uint32_t(digit), 0x110000);
        }
        // No digits followed, so the "&" is copied as it is and the scan goes on right behind it.
        if (j == digits) {
            out += value[i++];
            continue;
        }
        if (j < value.size() && value[j] == ';')
            ++j;
        out += code > 0 && code < 0x80 ? char(code) : '?';
        i = j;
    }
    return out;
}

// HTML's reading of a non-negative integer: spaces, an optional "+", then
// digits; none for anything else (a "-" included).
std::optional<uint64_t> nonNegativeInteger(const std::string& value)
{
    std::string text = decodedNumerically(value);
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    // At least one digit is needed; what follows the digits is ignored, so "7px" reads as 7.
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    uint64_t number = 0;
    // Capped at 2^32, far above either default span limit, so that many digits cannot overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = std::min<uint64_t>(number * 10 + uint64_t(text[i] - '0'), uint64_t(1) << 32);
    return number;
}

// The result is from 1 to most. With most at 1000, "5000" gives 1000, and "0", "-3" or a missing
// attribute gives 1.
int spanOf(const Tag& tag, const std::string& name, int most)
{
    for (const Attribute& attribute : tag.attributes) {
        if (attribute.name != name)
            continue;
        // The first of repeated attributes is the one that counts.
        auto number = nonNegativeInteger(attribute.value);
        if (!number || *number == 0)
            return 1;
        return int(std::min<uint64_t>(*number, uint64_t(most)));
    }
    return 1;
}

// Stops at the largest value instead of wrapping, as a wrapped product could look small enough for
// the budget.
uint64_t saturatingProduct(uint64_t a, uint64_t b)
{
    if (a != 0 && b > UINT64_MAX / a)
        return UINT64_MAX;
    return a * b;
}

// The defaults are also what a table's cells fall back to when it exceeds the budget.
struct Cell {
    int colspan = 1;
    int rowspan = 1;
};

struct Table {
    std::vector<std::vector<size_t>> rows;  // indices into the cells
    // While false, the next cell starts a new row even without a "tr" tag.
    bool rowOpen = false;
};

// Bounds the spans of all cells, then takes them away from the tables
// whose grids they would make too large.
class SpanBounder {
public:
    explicit SpanBounder(const HtmlCountLimits& limits)
        : limits_(limits)
        , budget_(limits.maxSpanCells)
    {
    }

    // Expects tags in page order. The innermost open table gets the rows and cells, so a nested
    // table is counted apart from the one around it.
    void take(const Tag& tag)
    {
        const std::string& name = tag.name;
        if (name == "table") {
            if (tag.isEnd) {
                if (!open_.empty())
                    close();
            } else {
                open_.emplace_back();
            }
        } else if (name == "tr") {
            if (!open_.empty()) {
                open_.back().rowOpen = !tag.isEnd;
                if (!tag.isEnd)
                    open_.back().rows.emplace_back();
            }
        } else if (name == "thead" || name == "tbody" || name == "tfoot") {
            // The start or end of a section ends the current row, so a cell after it cannot join
            // the row before.
            if (!open_.empty())
                open_.back().rowOpen = false;
        } else if ((name == "td" || name == "th") && !tag.isEnd) {
            addCell(tag);
        }
    }

    // Closes tables whose end tag is missing, innermost first; without this their spans would
    // never be checked against the budget.
    void finish()
    {
        while (!open_.empty())
            close();
    }

    // The page with each span attribute rewritten.
    std::string rewrite(const std::string& html) const
    {
        std::string out;
        out.reserve(html.size() + edits_.size() * 4);
        size_t copied = 0;
        // Edits were added as the scanner moved forward, so they are in order and do not overlap;
        // copying the text between them relies on that.
        for (const Edit& edit : edits_) {
            out.append(html, copied, edit.begin - copied);
            // Looked up only now because close() may have changed the spans since the edit was
            // noted.
            const Cell& cell = cells_[edit.cell];
            out += edit.isColspan ? "colspan=\"" : "rowspan=\"";
            out += std::to_string(edit.isColspan ? cell.colspan : cell.rowspan);
            out += '"';
            copied = edit.end;
        }
        out.append(html, copied, std::string::npos);
        return out;
    }

    bool changesNothing() const { return edits_.empty(); }

private:
    // Offsets point into the page that was scanned, so rewrite() needs that same text. The cell is
    // an index because cells_ may move its elements as it grows.
    struct Edit {
        size_t begin = 0;
        size_t end = 0;
        size_t cell = 0;
        bool isColspan = true;
    };

    void addCell(const Tag& tag)
    {
        size_t index = cells_.size();
        cells_.push_back({spanOf(tag, "colspan", limits_.maxColspan), spanOf(tag, "rowspan", limits_.maxRowspan)});
        // Repeated attributes each get an edit, and all of them are rewritten to the one value
        // spanOf chose.
        for (const Attribute& attribute : tag.attributes) {
            if (attribute.name == "colspan" || attribute.name == "rowspan")
                edits_.push_back({attribute.begin, attribute.end, index, attribute.name == "colspan"});
        }
        // A cell outside any table still has its spans limited and rewritten, but has no grid to
        // charge.
        if (open_.empty())
            return;
        Table& table = open_.back();
        if (!table.rowOpen) {
            table.rows.emplace_back();
            table.rowOpen = true;
        }
        table.rows.back().push_back(index);
    }

    // The widest row of the grid litehtml builds, where cells spanning
    // several rows take their columns in the rows below.
    uint64_t gridWidth(const Table& table, bool withSpans) const
    {
        // Without spans the width is just the largest number of cells in a row.
        std::map<size_t, uint64_t> freed;  // row -> columns that become free there
        uint64_t taken = 0;
        uint64_t widest = 0;
        for (size_t r = 0; r < table.rows.size(); ++r) {
            // Columns of cells that ended in an earlier row are given back before this row is
            // measured.
            if (auto it = freed.find(r); it != freed.end()) {
                taken -= it->second;
                freed.erase(it);
            }
            uint64_t own = 0;
            for (size_t index : table.rows[r])
                own += withSpans ? uint64_t(cells_[index].colspan) : 1;
            // Say row 0 holds a cell with colspan 2 and rowspan 2 and a plain cell, and row 1
            // holds two plain cells. Row 0 is 0 + 3 wide and row 1 is 2 + 2, so the result is 4.
            widest = std::max(widest, taken + own);
            if (!withSpans)
                continue;
            for (size_t index : table.rows[r]) {
                const Cell& cell = cells_[index];
                // Only a cell reaching into a later row holds columns there; its own row has
                // already counted them.
                if (cell.rowspan > 1 && r + 1 < table.rows.size()) {
                    freed[r + size_t(cell.rowspan)] += uint64_t(cell.colspan);
                    taken += uint64_t(cell.colspan);
                }
            }
        }
        return widest;
    }

    // Settles the innermost table: first the row limits, then the budget. The order matters, as
    // gridWidth must see the shortened rowspans.
    void close()
    {
        Table table = std::move(open_.back());
        open_.pop_back();
        // A cell spans the rows there are, as browsers read it; litehtml
        // would give it no height.
        for (size_t r = 0; r < table.rows.size(); ++r) {
            // In a table of three rows, a rowspan of 10 in the second row becomes 2.
            for (size_t index : table.rows[r])
                cells_[index].rowspan = int(std::min<size_t>(size_t(cells_[index].rowspan), table.rows.size() - r));
        }
        uint64_t rows = table.rows.size();
        uint64_t plain = saturatingProduct(rows, gridWidth(table, false));
        uint64_t spanned = saturatingProduct(rows, gridWidth(table, true));
        // Only the growth is charged. With 300 rows of one colspan=1000 cell, plain is 300 and
        // spanned 300000, so 299700 are added; that exceeds the default budget of 200000 and the
        // spans go.
        uint64_t added = spanned - std::min(spanned, plain);
        if (added <= budget_) {
            budget_ -= added;
            return;
        }
        // The budget is left as it was, so later tables can still use it. Cells of nested tables
        // are not in these rows and keep their spans.
        for (auto& row : table.rows) {
            for (size_t index : row)
                cells_[index] = Cell();
        }
    }

    HtmlCountLimits limits_;
    // What is left of maxSpanCells for the tables not yet closed.
    uint64_t budget_;
    std::vector<Cell> cells_;
    std::vector<Edit> edits_;
    // The open tables, innermost last.
    std::vector<Table> open_;
};

}  // namespace

std::string boundHtmlCounts(std::string html, const HtmlCountLimits& limits)
{
    // Most pages have no spans at all.
    bool mentionsSpan = false;
    // Matches more than the two attributes, "<span>" for one, which costs a scan but changes
    // nothing.
    for (size_t at = 0; at + 4 <= html.size() && !mentionsSpan; ++at)
        mentionsSpan = startsWithNoCase(html, at, "span");
    if (!mentionsSpan)
        return html;

    SpanBounder bounder(limits);
    // The scanner only views html, so the string must stay unchanged until the loop is done.
    TagScanner scanner(html);
    while (auto tag = scanner.next())
        bounder.take(*tag);
    bounder.finish();
    if (bounder.changesNothing())
        return html;
    return bounder.rewrite(html);
}

}  // namespace platform
