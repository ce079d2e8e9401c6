/*
 * Builds each sound by summing sine-based tones into a float buffer. synth_sound picks the recipe
 * by name: the cues are a few add_tone calls, and the music lays swelling chords first and then
 * adds its arpeggio with the same add_tone. Times are in seconds and become sample positions
 * through the rate, so a recipe keeps its pitch and length at any device rate.
 */
#include "app/window/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr double kTau = 6.283185307179586;

// The recipes fill this by position, so the order of the fields matters.
struct Tone {
    double start_s;     // when it starts within the sound
    double length_s;
    double freq_from;   // Hz, glides linearly to freq_to
    double freq_to;
    double volume;
    double decay;       // exponential decay per second (0: flat, with a short release)
    int timbre;         // 0 sine, 1 sine with a bell partial, 2 soft square
};

void add_tone(std::vector<float>& out, const Tone& t, int rate) {
    std::size_t first = static_cast<std::size_t>(t.start_s * rate);
    std::size_t n = static_cast<std::size_t>(t.length_s * rate);
    // Grows the buffer with silence when needed and never shortens it, so tones may overlap or
    // leave gaps.
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    double phase = 0;
    // The release is 30 ms, or a third of a short tone: 10 ms for the 0.03 s click.
    const double attack = 0.004, release = std::min(0.03, t.length_s / 3);
    for (std::size_t i = 0; i < n; ++i) {
        double s = static_cast<double>(i) / rate;
        double f = t.freq_from + (t.freq_to - t.freq_from) * (s / t.length_s);
        // Phase is summed step by step so that a glide follows f. Using f * s instead would
        // overshoot: a 240 to 110 Hz glide would end at -20 Hz.
        phase += kTau * f / rate;
        // Rises from zero and falls back towards it, as a sudden start or stop would click.
        double env = std::min(1.0, s / attack) * std::min(1.0, (t.length_s - s) / release);
        if (t.decay > 0) env *= std::exp(-t.decay * s);
        double v = 0;
        switch (t.timbre) {
            // The partial at 2.76 times the pitch fades on its own, faster than the main tone.
            case 1: v = std::sin(phase) + 0.35 * std::sin(2.76 * phase) * std::exp(-12 * s); break;
            case 2: v = std::tanh(3 * std::sin(phase)) * 0.6; break;
            default: v = std::sin(phase); break;
        }
        out[first + i] += static_cast<float>(v * env * t.volume);
    }
}

// Soft chords that fade in and out, so the loop joins without a click.
std::vector<float> music(int rate) {
    const double chord_s = 2.4;
    const double roots[4][3] = {{261.63, 329.63, 392.00},   // C
                                {220.00, 261.63, 329.63},   // Am
                                {174.61, 220.00, 261.63},   // F
                                {196.00, 246.94, 293.66}};  // G
    std::size_t n = static_cast<std::size_t>(4 * chord_s * rate);
    std::vector<float> out(n, 0.0f);
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 3; ++k) {
            double f = roots[c][k];
            std::size_t first = static_cast<std::size_t>(c * chord_s * rate);
            std::size_t len = static_cast<std::size_t>(chord_s * rate);
            for (std::size_t i = 0; i < len; ++i) {
                double s = static_cast<double>(i) / rate;
                // Zero at both ends of a chord and squared below, so chords meet in silence, as do
                // the loop's end and start.
                double env = std::sin(3.141592653589793 * s / chord_s);  // swell in and out
                double v = std::sin(kTau * f * s) + 0.25 * std::sin(kTau * f * 2 * s);
                out[first + i] += static_cast<float>(0.055 * env * env * v);
            }
        }
        // A quiet arpeggio over each chord.
        for (int k = 0; k < 4; ++k) {
            // k % 3 plays the three chord notes and then the first again, an octave up. The fourth
            // starts at 1.8 s and ends at 2.35 s, inside the 2.4 s chord.
            Tone t{c * chord_s + k * 0.6, 0.55, roots[c][k % 3] * 2, roots[c][k % 3] * 2, 0.05, 4.0, 1};
            add_tone(out, t, rate);
        }
    }
    // Holds the loop at 9.6 s even if add_tone has grown the buffer; the last note ends at 9.55 s,
    // so nothing is cut.
    out.resize(n);
    return out;
}

}  // namespace

const std::vector<std::string>& synth_sound_names() {
    // SdlSound prepares only the names listed here, so a new sound needs both an entry and a
    // branch in synth_sound.
    static const std::vector<std::string> names = {"button", "click", "collect", "catch", "drop", "dropfail", "bgsnd"};
    return names;
}

std::vector<float> synth_sound(const std::string& name, int rate) {
    std::vector<float> out;
    if (name == "button") {
        add_tone(out, {0.0, 0.06, 660, 660, 0.5, 20, 0}, rate);
        // Starts 10 ms before the first tone ends, so the two run together.
        add_tone(out, {0.05, 0.09, 880, 880, 0.5, 18, 0}, rate);
    } else if (name == "click") {
        add_tone(out, {0.0, 0.03, 2200, 1400, 0.45, 90, 0}, rate);
    } else if (name == "collect") {
        add_tone(out, {0.00, 0.10, 1046.5, 1046.5, 0.35, 14, 1}, rate);
        add_tone(out, {0.07, 0.10, 1318.5, 1318.5, 0.35, 14, 1}, rate);
        add_tone(out, {0.14, 0.22, 1568.0, 1568.0, 0.35, 10, 1}, rate);
    } else if (name == "catch") {
        add_tone(out, {0.0, 0.09, 330, 440, 0.5, 25, 0}, rate);
    } else if (name == "drop") {
        add_tone(out, {0.0, 0.16, 240, 110, 0.6, 14, 0}, rate);
    } else if (name == "dropfail") {
        add_tone(out, {0.0, 0.12, 200, 190, 0.35, 6, 2}, rate);
        // Starts just as the first tone ends, giving two separate falling notes over 0.3 s.
        add_tone(out, {0.12, 0.18, 150, 140, 0.35, 6, 2}, rate);
    } else if (name == "bgsnd") {
        out = music(rate);
    }
    return out;
}

}  // namespace app
