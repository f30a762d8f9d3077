#pragma once

#include "tools/catalogue-server/Artwork.h"
#include "tools/catalogue-server/SampleCatalogue.h"

namespace catalogue {

// What each generated picture of the catalogue shows.
Card coverCard(const SampleCatalogue& catalogue, const Issue& issue, int width, int height);
Card detailCard(const SampleCatalogue& catalogue, const Issue& issue);
Card slideCard(const SampleCatalogue& catalogue, const Slide& slide);
Card advertisementCard(const Advertisement& advertisement);
Card logoCard(const Title& title);
Card iconCard(const App& app);
Card articlePageCard(const SampleCatalogue& catalogue, const Issue& issue, const Article& article, int page);
Card articlePictureCard(const SampleCatalogue& catalogue, const Issue& issue, const Article& article, int picture);

// Picture sizes in pixels (the phone's screen is twice its points).
inline constexpr int kCoverWidth = 300, kCoverHeight = 400;
inline constexpr int kPageWidth = 640, kPageHeight = 840;

}  // namespace catalogue
