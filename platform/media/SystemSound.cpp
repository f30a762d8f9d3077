/*
 * Loads short sounds whole, plays them mixed together and answers for their length. create decodes
 * a file to 16-bit samples, converts these once to the device's format and files them under a new
 * id; play only adds a voice that shares the converted samples. The voices are shared with SDL's
 * audio thread and guarded by the device lock. The sound table and the next id have no lock, so
 * the calls that use them must not overlap. Without a device sounds are still created, timed and
 * counted, but stay silent.
 */
#include "platform/media/SystemSound.h"

#include "platform/core/Files.h"
#include "platform/core/Settings.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Decoded sound: interleaved signed 16-bit samples.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    // samples counts each channel's values separately: 88200 samples in 2 channels at 44100 Hz
    // last 1 second.
    double seconds() const { return rate > 0 && channels > 0 ? double(samples.size()) / channels / rate : 0; }
};

std::optional<Pcm> decodeMp3(const std::string& bytes)
{
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        return std::nullopt;
    // Frees the handle on every way out below, including the early returns.
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> owner(handle, mpg123_delete);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Any rate and channel count, always 16-bit samples.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    // With the formats cleared, each rate mpg123 knows is allowed in 16 bits, so it keeps the
    // file's own rate and leaves conversion to AudioOut.
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle) != MPG123_OK ||
        mpg123_feed(handle, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != MPG123_OK)
        return std::nullopt;
    Pcm pcm;
    std::vector<unsigned char> buffer(32768);
    for (;;) {
        size_t done = 0;
        int status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        // mpg123 reports the format before the first samples, so rate and channels are known by
        // the time data arrives.
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            pcm.rate = static_cast<int>(rate);
            pcm.channels = channels;
        }
        // Samples are taken before the status is judged, because the last read can return data
        // together with the end status.
        if (size_t count = done / sizeof(int16_t)) {
            size_t old = pcm.samples.size();
            pcm.samples.resize(old + count);
            std::memcpy(pcm.samples.data() + old, buffer.data(), count * sizeof(int16_t));
        }
        if (status == MPG123_NEED_MORE || status == MPG123_DONE)
            break;  // all of the file was fed: this is its end
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
            return std::nullopt;
    }
    if (pcm.rate <= 0 || pcm.channels <= 0 || pcm.samples.empty())
        return std::nullopt;
    return pcm;
}

std::optional<Pcm> decodeWav(const std::string& bytes)
{
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL close source itself, also when loading fails.
    if (!source || !SDL_LoadWAV_RW(source, 1, &spec, &data, &length))
        return std::nullopt;
    Pcm pcm;
    pcm.rate = spec.freq;
    pcm.channels = spec.channels;
    // Rate and channels are the same on both sides, so the stream changes only the sample format,
    // to signed 16-bit.
    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
        spec.channels, spec.freq);
    // The flush makes the stream release what it still holds back; without it the end of the sound
    // could be missing.
    if (stream && SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
        pcm.samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(int16_t));
        SDL_AudioStreamGet(stream, pcm.samples.data(), static_cast<int>(pcm.samples.size() * sizeof(int16_t)));
    }
    if (stream)
        SDL_FreeAudioStream(stream);
    SDL_FreeWAV(data);
    if (pcm.samples.empty())
        return std::nullopt;
    return pcm;
}

std::optional<Pcm> decode(const std::string& bytes)
{
    // A WAV file has RIFF in bytes 0 to 3 and WAVE in bytes 8 to 11, hence the minimum of 12.
    // Everything else is tried as MP3.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return decodeWav(bytes);
    return decodeMp3(bytes);
}

// A sound as the device wants it: interleaved floats at its rate and channels.
using DeviceSamples = std::vector<float>;

// The one audio device and the sounds playing on it. The mixer runs on
// SDL's audio thread, under the device lock.
class AudioOut {
public:
    static AudioOut& shared()
    {
        static AudioOut out;
        return out;
    }

    ~AudioOut()
    {
        // Closing the device ends the callback before voices_ is destroyed, and the quit matches
        // the one successful init.
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    // Opens the device the first time; answers whether there is one.
    bool ensureOpen()
    {
        // Opening is tried once. After a failure the state stays Unavailable, so a later change of
        // the setting has no effect in this process.
        if (state_ == State::Unopened)
            open();
        return state_ == State::Open;
    }

    // Uses the format in have_, which is filled in only once ensureOpen() has returned true. If
    // the conversion fails the result is null or empty, and start ignores both.
    std::shared_ptr<const DeviceSamples> convert(const Pcm& pcm) const
    {
        SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), pcm.rate,
            AUDIO_F32SYS, have_.channels, have_.freq);
        if (!stream)
            return nullptr;
        auto out = std::make_shared<DeviceSamples>();
        if (SDL_AudioStreamPut(stream, pcm.samples.data(), static_cast<int>(pcm.samples.size() * sizeof(int16_t))) == 0 &&
            SDL_AudioStreamFlush(stream) == 0) {
            out->resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
            SDL_AudioStreamGet(stream, out->data(), static_cast<int>(out->size() * sizeof(float)));
        }
        SDL_FreeAudioStream(stream);
        return out;
    }

    void start(std::shared_ptr<const DeviceSamples> samples)
    {
        if (state_ != State::Open || !samples || samples->empty())
            return;
        // mix walks voices_ on the audio thread, and push_back may move the array, so the device
        // lock is held around it.
        SDL_LockAudioDevice(device_);
        voices_.push_back({std::move(samples), 0});
        SDL_UnlockAudioDevice(device_);
    }

private:
    enum class State { Unopened, Open, Unavailable };
    struct Voice {
        std::shared_ptr<const DeviceSamples> samples;
        // Counts floats, not frames, so it advances by both channels together.
        size_t at;
    };

    void open()
    {
        if (Settings::shared().get("sound_output", "auto") == "off") {
            unavailable("sound output is off (setting sound_output)");
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            unavailable(SDL_GetError());
            return;
        }
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &AudioOut::mix;
        want.userdata = this;
        // The last 0 allows no changes: SDL adapts to the hardware itself, and mix can rely on
        // getting stereo floats at 44100 Hz.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
        if (device_ == 0) {
            unavailable(SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        state_ = State::Open;
        // SDL opens a device paused; the callback runs only after this call.
        SDL_PauseAudioDevice(device_, 0);
    }

    void unavailable(const std::string& why)
    {
        state_ = State::Unavailable;
        std::fprintf(stderr, "sound: no audio output (%s); sounds are not played\n", why.c_str());
    }

    static void mix(void* userdata, Uint8* stream, int length)
    {
        auto* self = static_cast<AudioOut*>(userdata);
        auto* out = reinterpret_cast<float*>(stream);
        size_t count = static_cast<size_t>(length) / sizeof(float);
        // The buffer is cleared first because voices are added to it and SDL does not promise
        // silence in it.
        std::fill(out, out + count, 0.0f);
        for (auto& voice : self->voices_) {
            // A voice near its end fills only part of the buffer: with 2048 floats asked for and
            // 500 left, n is 500 and the rest stays as it was.
            size_t n = std::min(count, voice.samples->size() - voice.at);
            const float* in = voice.samples->data() + voice.at;
            for (size_t i = 0; i < n; ++i)
                out[i] += in[i];
            voice.at += n;
        }
        std::erase_if(self->voices_, [](const Voice& v) { return v.at >= v.samples->size(); });
        // Sums can leave the valid range, as when 0.8 and 0.7 make 1.5, which is cut to 1.0.
        for (size_t i = 0; i < count; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }

    State state_ = State::Unopened;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    std::vector<Voice> voices_;
};

struct Sound {
    double seconds = 0;
    std::shared_ptr<const DeviceSamples> samples;  // none without a device
};

std::map<SystemSoundID, Sound>& sounds()
{
    static std::map<SystemSoundID, Sound> all;
    return all;
}

SystemSoundID nextId = 1;
std::atomic<uint64_t> plays{0};

}  // namespace

std::optional<SystemSoundID> SystemSound::create(const std::string& path)
{
    auto bytes = files::readFile(path);
    if (!bytes)
        return std::nullopt;
    auto pcm = decode(*bytes);
    if (!pcm)
        return std::nullopt;
    Sound sound;
    sound.seconds = pcm->seconds();
    // The device is first opened here or in isOutputAvailable. Without one samples stays null,
    // while the length is still known.
    if (AudioOut::shared().ensureOpen())
        sound.samples = AudioOut::shared().convert(*pcm);
    SystemSoundID id = nextId++;
    sounds()[id] = std::move(sound);
    return id;
}

void SystemSound::play(SystemSoundID id)
{
    auto found = sounds().find(id);
    if (found == sounds().end())
        return;
    // Counts plays of known ids, even if no device makes them audible; an unknown id returns
    // before this.
    ++plays;
    AudioOut::shared().start(found->second.samples);
}

// A voice already playing shares the samples, so it plays to its end after its id is gone.
void SystemSound::dispose(SystemSoundID id) { sounds().erase(id); }

std::optional<double> SystemSound::duration(SystemSoundID id)
{
    auto found = sounds().find(id);
    if (found == sounds().end())
        return std::nullopt;
    return found->second.seconds;
}

uint64_t SystemSound::playCount() { return plays.load(); }

bool SystemSound::isOutputAvailable() { return AudioOut::shared().ensureOpen(); }

}  // namespace platform
