#pragma once

#include "platform/core/Clock.h"

namespace platform {
class Button;
class Label;
class View;
}  // namespace platform

// The introduction that folds to a line or two and unfolds to its text, on
// the issue detail page and in the header row of a title's issue list. A
// label reads as unfolded when it is higher than the folded height, so an
// introduction that fits the folded height unfolds again at every tap.
struct IntroductionFold {
    static constexpr double kFoldedHeight = 28;
    static constexpr double kMostUnfoldedHeight = 100;
    // Between the introduction and its fold mark.
    static constexpr double kMarkGap = 5;
    static constexpr platform::TimeInterval kDuration = 0.3;
    // The fold mark's picture while folded (a tap unfolds) and while unfolded.
    static constexpr const char* kFoldedMark = "expansion.png";
    static constexpr const char* kUnfoldedMark = "collapse.png";

    // Whether a tap now folds the label.
    static bool folds(double labelHeight) { return labelHeight > kFoldedHeight; }
    // The label's text measured with its font and line-break mode within its
    // width and at most the highest unfolded height: whole lines only.
    static double unfoldedHeight(const platform::Label& label);
    // The height a tap gives a label of `currentHeight`.
    static double heightAfterTap(const platform::Label& label, double currentHeight);
    // Gives the label its height and puts the mark under it; answers the
    // mark's new bottom.
    static double place(platform::Label& label, platform::View& mark, double height);
    // The mark's picture once a tap has unfolded (or folded) the label.
    static const char* markPicture(bool unfolded) { return unfolded ? kUnfoldedMark : kFoldedMark; }
    static void showMark(platform::Button& mark, bool unfolded);
};
