#pragma once

namespace platform {
class View;
}  // namespace platform

// The tab strips over the main screen's and a category's pages: `count`
// tab buttons tagged from `firstTabTag` and their marks from
// `firstMarkTag`. The selected tab's title is black and its mark shows;
// every other title is grey with its mark hidden.
void highlightTab(platform::View& strip, int selected, int count, int firstTabTag, int firstMarkTag);
