#pragma once

namespace platform {

// The web view's own default style sheet: what every page starts from
// before its own styles (block and inline elements, headings, lists,
// tables, links, pictures and form fields).
const char* webDefaultStyleSheet();

}  // namespace platform
