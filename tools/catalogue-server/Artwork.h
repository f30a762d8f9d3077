#pragma once

#include <string>

namespace catalogue {

// What a generated picture shows: a coloured card with up to three texts.
struct Card {
    enum class Layout { Poster, Banner, Badge };

    int width = 300;
    int height = 400;
    Layout layout = Layout::Poster;
    std::string color = "#606060";  // "#rrggbb"
    std::string heading;
    std::string subheading;
    std::string body;
    unsigned seed = 1;  // places the decoration; the same seed draws the same card
};

// Encoded pictures, the same bytes for the same card on one machine.
std::string renderJpeg(const Card& card, int quality = 85);
std::string renderPng(const Card& card);

}  // namespace catalogue
