#pragma once

#include <string>

// The two settings files of the data folder, read and written whole:
// "/Application/SetFont.plist" {"font": "10".."32"} and
// "/Application/SetSound.plist" {"sound": "YES" or "NO"}. The settings
// screen writes them; the reader reads them at the moment of use.
namespace SettingsFiles {

inline constexpr int DefaultFontSize = 17;
inline constexpr int MinimumFontSize = 10;
inline constexpr int MaximumFontSize = 32;

// The font size; 17 when the file is missing or damaged, or its "font" is
// not a whole number from 10 to 32.
int fontSize();
// Writes {"font": text}; false when it could not be written.
bool setFontSize(int size);

// Only the exact text "YES" turns the page-turn sound on; a missing or
// damaged file means off.
bool pageTurnSound();
bool setPageTurnSound(bool on);

}  // namespace SettingsFiles
