#pragma once

#include <memory>
#include <string>

#include <litehtml.h>

namespace platform {

// The page's elements as litehtml builds them, with two additions:
// - "-webkit-text-size-adjust" (a percentage, inherited) scales the text:
//   every font size given in absolute units (and the root's) and every line
//   height given in absolute units, so that larger text keeps its spacing;
// - the body takes `bodyStyle` after its own style attribute, as style set
//   by a script does.
// Tags litehtml keeps no text in (style, script, link, title, base) are left
// to litehtml.
std::shared_ptr<litehtml::element> createWebElement(const char* tag, const litehtml::string_map& attributes,
    const std::shared_ptr<litehtml::document>& document, const std::string& bodyStyle);

// 1 for "none", "auto" or anything that is not a percentage.
double textSizeFactor(const char* value);

}  // namespace platform
