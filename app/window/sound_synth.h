#pragma once
// The game's sounds, synthesized at start-up (we ship no recordings): short
// distinct tones for the engine's cues and a gentle loop for the music.
#include <string>
#include <vector>

namespace app {

inline constexpr int kSampleRate = 44100;

// Mono samples in -1..1 at kSampleRate; empty for an unknown name.
std::vector<float> synth_sound(const std::string& name, int rate = kSampleRate);

// The names synth_sound knows: the cues and the music track.
const std::vector<std::string>& synth_sound_names();

}  // namespace app
