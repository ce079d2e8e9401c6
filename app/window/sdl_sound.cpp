/*
 * Plays mono float samples by mixing a list of voices inside SDL's audio callback. The constructor
 * fills sounds_ once and nothing changes it afterwards, so voices can point straight into it.
 * Playing and stopping only edit voices_ and music_ under the device lock; SDL holds that same
 * lock around the callback, which is why mix() takes none itself.
 */
#include "app/window/sdl_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/window/sound_synth.h"
#include "platform/log.h"

namespace app {

SdlSound::SdlSound(bool open_device) {
    if (!open_device) {
        // Stays silent on purpose: nothing to report.
    } else if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platform::log_warn(std::string("sound: no audio (") + SDL_GetError() + "); the game runs silent");
    } else {
        SDL_AudioSpec want{}, have{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &SdlSound::callback;
        want.userdata = this;
        // Only the frequency may differ from the request; SDL converts format and channel count,
        // so mix() can rely on mono floats.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            platform::log_warn(std::string("sound: no audio device (") + SDL_GetError() + "); the game runs silent");
        } else {
            rate_ = have.freq;
        }
    }
    // Made after opening, at the rate the device really has, so pitch and length come out right.
    // The device is still paused here, so no callback can run while the map fills.
    for (const auto& name : synth_sound_names()) sounds_[name] = synth_sound(name, rate_);
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

SdlSound::~SdlSound() {
    // Closing ends the callbacks before the members they read are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
}

void SdlSound::lock() const {
    // Without a device there is no audio thread to keep out.
    if (device_) SDL_LockAudioDevice(device_);
}
void SdlSound::unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}

const std::vector<float>* SdlSound::sound(const std::string& name) {
    auto it = sounds_.find(name);
    // An empty sound counts as unknown, so callers may rely on size() - 1 not wrapping around.
    if (it != sounds_.end() && !it->second.empty()) return &it->second;
    // The bars keep names apart: a logged "|dropfail|" does not hide a first warning for "|drop|".
    if (unknown_logged_.find("|" + name + "|") == std::string::npos) {
        platform::log_warn("sound: no sound named \"" + name + "\"");
        unknown_logged_ += "|" + name + "|";
    }
    return nullptr;
}

void SdlSound::play(const std::string& cue) {
    const auto* s = sound(cue);
    if (!s) return;
    // One millisecond in samples, 44 at 44100 Hz, capped at the last sample for very short sounds.
    std::size_t start = std::min<std::size_t>(s->size() - 1, static_cast<std::size_t>(rate_ / 1000));
    lock();
    voices_.push_back({s, start, false});
    unlock();
}

void SdlSound::start_music(const std::string& track) {
    const auto* s = sound(track);
    lock();
    // Only looping voices go, so cues play on. An unknown track still ends the old music.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.loop; }), voices_.end());
    music_ = s != nullptr;
    if (s) voices_.push_back({s, std::min<std::size_t>(s->size() - 1, static_cast<std::size_t>(rate_ / 1000)), true});
    unlock();
}

void SdlSound::stop_music() {
    lock();
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.loop; }), voices_.end());
    music_ = false;
    unlock();
}

void SdlSound::stop_all() {
    lock();
    voices_.clear();
    music_ = false;
    unlock();
}

bool SdlSound::music_playing() const {
    lock();
    bool m = music_;
    unlock();
    return m;
}

std::size_t SdlSound::voices() const {
    lock();
    std::size_t n = voices_.size();
    unlock();
    return n;
}

void SdlSound::mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    for (auto& v : voices_) {
        const auto& s = *v.samples;
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= s.size()) {
                if (!v.loop) break;
                // A loop wraps to the 1 ms point, not to 0, and can do so in the middle of a
                // block.
                v.pos = std::min<std::size_t>(s.size() - 1, static_cast<std::size_t>(rate_ / 1000));
            }
            out[i] += s[v.pos++];
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.pos >= v.samples->size(); }),
                  voices_.end());
    // Several cues at once must not wrap around: soften peaks instead.
    for (int i = 0; i < frames; ++i) {
        float a = std::fabs(out[i]);
        // Up to 0.8 samples pass unchanged; above it tanh bends them towards 1, so a sum of 1.2
        // becomes about 0.993. The sign is kept.
        if (a > 0.8f) out[i] = std::copysign(0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f), out[i]);
    }
}

void SdlSound::callback(void* self, Uint8* stream, int len) {
    // SDL gives the length in bytes: 2048 bytes are 512 frames.
    static_cast<SdlSound*>(self)->mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

}  // namespace app
