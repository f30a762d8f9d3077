#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using SystemSoundID = uint32_t;

// Short sounds played without waiting, as the phone's system sounds: made
// once from a file (MP3, or WAV), then played any number of times; sounds
// played together are mixed. Output goes through SDL's audio device,
// opened when the first sound is made. Without a device (or with the
// setting "sound_output" = "off") nothing is heard, which is said once on
// stderr; plays are still counted. Main thread.
class SystemSound {
public:
    // None when the file is missing or cannot be decoded.
    static std::optional<SystemSoundID> create(const std::string& path);
    static void play(SystemSoundID id);
    static void dispose(SystemSoundID id);

    // Length of a made sound in seconds.
    static std::optional<double> duration(SystemSoundID id);
    // Plays of live sounds since the process started, heard or not.
    static uint64_t playCount();
    // Whether sounds are heard: a device is open.
    static bool isOutputAvailable();
};

}  // namespace platform
