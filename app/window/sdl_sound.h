#pragma once
// Sound output through SDL audio. Every sound is synthesized when the output
// opens; a cue or the music starts 1 ms into its sound, as the game asks.
// With no audio device the game runs silent and says so once in the log.
#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "platform/sound.h"

namespace app {

class SdlSound : public platform::SoundOutput {
public:
    // open_device false: no audio at all (the mix can still be run by hand).
    explicit SdlSound(bool open_device = true);
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    void play(const std::string& cue) override;
    void start_music(const std::string& track) override;
    void stop_music() override;
    void stop_all() override;
    bool music_playing() const override;

    bool has_device() const { return device_ != 0; }
    // Voices sounding now (cues and music), for tests.
    std::size_t voices() const;

    // Mixes `frames` samples into out (what the audio thread calls); public
    // so the mix can be checked without a device.
    void mix(float* out, int frames);

private:
    struct Voice {
        const std::vector<float>* samples;
        std::size_t pos;
        bool loop;
    };
    const std::vector<float>* sound(const std::string& name);
    static void callback(void* self, Uint8* stream, int len);
    void lock() const;
    void unlock() const;

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
    std::map<std::string, std::vector<float>> sounds_;
    std::vector<Voice> voices_;
    bool music_ = false;
    std::string unknown_logged_;
};

}  // namespace app
