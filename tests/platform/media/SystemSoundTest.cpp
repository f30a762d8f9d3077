#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/media/SystemSound.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace platform;

namespace {

// Each test runs in its own process (one CTest test each), so each may
// choose SDL's audio driver before the device is first opened.
class SystemSoundTest : public testsupport::PlatformTest {
protected:
    static std::string pageTurnSound() { return Bundle::main().pathForResource("fanye", "mp3").value_or(""); }
};

// A mono 16-bit WAV file of a sine tone.
std::string toneWav(int rate, double seconds)
{
    int frames = static_cast<int>(rate * seconds);
    std::string data;
    for (int i = 0; i < frames; ++i) {
        auto s = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(reinterpret_cast<const char*>(&s), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
        u32(static_cast<uint32_t>(rate)) + u32(static_cast<uint32_t>(rate) * 2) + u16(2) + u16(16) + "data" +
        u32(static_cast<uint32_t>(data.size())) + data;
}

TEST_F(SystemSoundTest, ThePageTurnSoundIsAShortBundleSoundAndPlaysAreCounted)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_FALSE(pageTurnSound().empty());
    auto id = SystemSound::create(pageTurnSound());
    ASSERT_TRUE(id);
    EXPECT_TRUE(SystemSound::isOutputAvailable());
    double seconds = SystemSound::duration(*id).value_or(0);
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 1.0);

    uint64_t before = SystemSound::playCount();
    for (int i = 0; i < 3; ++i)
        SystemSound::play(*id);  // overlapping plays are mixed, none waits
    EXPECT_EQ(SystemSound::playCount(), before + 3);

    SystemSound::dispose(*id);
    SystemSound::play(*id);
    EXPECT_EQ(SystemSound::playCount(), before + 3);
    EXPECT_FALSE(SystemSound::duration(*id));
}

TEST_F(SystemSoundTest, PlayedSamplesReachTheDevice)
{
    // SDL's disk driver writes what the device would play to a file.
    testsupport::TempDir out;
    std::string file = out.file("device.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto id = SystemSound::create(pageTurnSound());
    ASSERT_TRUE(id);
    ASSERT_TRUE(SystemSound::isOutputAvailable());
    SystemSound::play(*id);

    // The driver writes at the pace of playing; read what is new each time.
    std::ifstream device;
    float peak = 0;
    auto loudest = [&] {
        if (!device.is_open())
            device.open(file, std::ios::binary);
        device.clear();
        float sample;
        while (device.read(reinterpret_cast<char*>(&sample), sizeof sample))
            peak = std::max(peak, std::fabs(sample));
        return peak;
    };
    Timer look = RunLoop::main().scheduleTimer(0.05, true, [] {});  // wakes the loop to look again
    ASSERT_TRUE(runUntil([&] { return loudest() > 0.3f; }, 20));
}

// Why there is no output: the setting turns it off, or SDL has no device.
// Each case runs in its own process, since the first sound opens the output.
class SoundWithoutOutputTest : public SystemSoundTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SoundWithoutOutputTest, SaysSoOnceAndStillCounts)
{
    if (std::string(GetParam()) == "setting")
        Settings::shared().set("sound_output", "off");
    else
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    auto first = SystemSound::create(pageTurnSound());
    auto second = SystemSound::create(pageTurnSound());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    uint64_t before = SystemSound::playCount();
    SystemSound::play(*first);
    SystemSound::play(*second);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(SystemSound::isOutputAvailable());
    EXPECT_EQ(SystemSound::playCount(), before + 2);
    size_t at = said.find("no audio output");
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("no audio output", at + 1), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Causes, SoundWithoutOutputTest, ::testing::Values("setting", "driver"));

TEST_F(SystemSoundTest, MadeFromMp3OrWavAndNothingElse)
{
    Settings::shared().set("sound_output", "off");
    testsupport::TempDir dir;
    std::ofstream(dir.file("tone.wav"), std::ios::binary) << toneWav(22050, 0.5);
    std::ofstream(dir.file("text.mp3")) << "not a sound at all, only text";
    std::ofstream(dir.file("cut.wav"), std::ios::binary) << toneWav(22050, 0.5).substr(0, 30);

    auto wav = SystemSound::create(dir.file("tone.wav"));
    ASSERT_TRUE(wav);
    EXPECT_NEAR(*SystemSound::duration(*wav), 0.5, 0.01);
    EXPECT_FALSE(SystemSound::create(dir.file("text.mp3")));
    EXPECT_FALSE(SystemSound::create(dir.file("cut.wav")));
    EXPECT_FALSE(SystemSound::create(dir.file("missing.mp3")));
}

}  // namespace
