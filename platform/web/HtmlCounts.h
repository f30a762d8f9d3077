#pragma once

#include <cstdint>
#include <string>

namespace platform {

// litehtml builds every table as a full grid of rows times columns and
// trusts the page's cell spans: a negative span crashes it, and a large
// one (or many rows each spanning far) takes gigabytes and minutes. Pages
// from outside therefore have their spans bounded before litehtml reads
// them.
struct HtmlCountLimits {
    // HTML's own limits on a cell's spans.
    int maxColspan = 1000;
    int maxRowspan = 65534;
    // Grid cells that spans may add to a page, over what its cells alone
    // make (about 70 bytes each in litehtml). A table that would add more
    // loses its spans.
    uint64_t maxSpanCells = 200000;
};

// The page with every colspan and rowspan of its table cells rewritten as
// a plain number within the limits (missing, negative, zero or
// non-numeric spans read as 1, as HTML reads them; a cell spans no more
// rows than its table has from it on). Everything else is
// left as it is; comments, scripts, styles and other raw text are not
// looked into.
std::string boundHtmlCounts(std::string html, const HtmlCountLimits& limits = {});

}  // namespace platform
