// The synthesized sounds and their mixing.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "app/window/sdl_sound.h"
#include "app/window/sound_synth.h"
#include "platform/log.h"

#include <cstdlib>
#include <string>

namespace {

// Checks the generated samples by length, loudness and peak, then runs the mixer by calling it
// directly and counting the voices left. One test removes the audio device instead, to show that
// playing still works silently and warns once. Loudness is the root mean square of the samples,
// taken as 0 for an empty sound.
double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += v * v;
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

TEST(SoundSynth, EveryCueIsAShortAudibleSoundOfItsOwn) {
    std::map<std::string, std::vector<float>> made;
    for (const char* cue : {"button", "click", "collect", "catch", "drop", "dropfail"}) {
        auto s = app::synth_sound(cue);
        ASSERT_FALSE(s.empty()) << cue;
        EXPECT_LT(s.size(), static_cast<std::size_t>(app::kSampleRate / 2)) << cue << " is longer than half a second";
        EXPECT_GT(rms(s), 0.02) << cue;
        // Samples beyond 1 in either direction would be outside the range of float audio.
        for (float v : s) ASSERT_LE(std::fabs(v), 1.0f) << cue;
        for (const auto& [other, t] : made) EXPECT_NE(s, t) << cue << " sounds like " << other;
        made[cue] = s;
    }
    EXPECT_TRUE(app::synth_sound("nosuchsound").empty());
}

TEST(SoundSynth, TheMusicIsAGentleLoopThatJoinsWithoutAClick) {
    auto m = app::synth_sound("bgsnd");
    ASSERT_GT(m.size(), static_cast<std::size_t>(app::kSampleRate * 4));
    EXPECT_LT(rms(m), 0.2);  // under the cues
    EXPECT_GT(rms(m), 0.01);
    // The loop's last sample is followed by its first, so both ends must be near zero to avoid a
    // jump.
    EXPECT_LT(std::fabs(m.front()), 0.01);
    EXPECT_LT(std::fabs(m.back()), 0.01);
}

// The mix is run by hand here, without a device, so it is deterministic.
TEST(SdlSound, CuesStartOneMillisecondInAndEnd) {
    app::SdlSound out(false);
    const int rate = app::kSampleRate;
    out.play("click");
    EXPECT_EQ(out.voices(), 1u);
    std::vector<float> buf(64);
    out.mix(buf.data(), 64);
    auto click = app::synth_sound("click");
    // Playback skips the first thousandth of a second of the cue, so output sample 0 is cue sample
    // rate / 1000, and the two then advance together.
    EXPECT_FLOAT_EQ(buf[0], click[rate / 1000]);
    EXPECT_FLOAT_EQ(buf[10], click[rate / 1000 + 10]);
    // One second is longer than any cue, so the voice must run out and be dropped.
    std::vector<float> rest(rate);
    out.mix(rest.data(), rate);
    EXPECT_EQ(out.voices(), 0u);
    out.play("nosuchcue");  // logged, plays nothing
    EXPECT_EQ(out.voices(), 0u);
}

TEST(SdlSound, OneMusicLoopAtATimeAndStopAllSilencesEverything) {
    app::SdlSound out(false);
    out.start_music("bgsnd");
    // Starting the music again must not add a second loop: the two voices counted below are one
    // loop and the cue.
    out.start_music("bgsnd");
    out.play("drop");
    EXPECT_TRUE(out.music_playing());
    EXPECT_EQ(out.voices(), 2u);
    std::vector<float> buf(app::kSampleRate * 20);  // longer than the loop: it goes round
    out.mix(buf.data(), static_cast<int>(buf.size()));
    EXPECT_EQ(out.voices(), 1u);
    EXPECT_GT(rms(std::vector<float>(buf.end() - 4410, buf.end())), 0.0);
    out.stop_music();
    EXPECT_FALSE(out.music_playing());
    out.start_music("bgsnd");
    out.play("button");
    out.stop_all();
    EXPECT_FALSE(out.music_playing());
    EXPECT_EQ(out.voices(), 0u);
}

}  // namespace

namespace {

TEST(SdlSound, WithoutAnAudioDeviceTheGameRunsSilentAndSaysSoOnce) {
    std::vector<std::string> warnings;
    auto old = platform::set_log_sink([&](platform::LogLevel level, const std::string& m) {
        if (level >= platform::LogLevel::warn) warnings.push_back(m);
    });
    // Shutting the audio system down first makes the next start choose its driver afresh from the
    // environment variable set below.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The inner block destroys the player before the environment and the log sink are put
        // back, so whatever it logs is still captured.
        app::SdlSound out;
        EXPECT_FALSE(out.has_device());
        out.play("collect");
        out.start_music("bgsnd");
        // The music state is kept even with no device to play it.
        EXPECT_TRUE(out.music_playing());
        out.stop_all();
    }
    if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    platform::set_log_sink(old);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("silent"), std::string::npos) << warnings[0];
}

}  // namespace
#endif  // ESCAPE_HAVE_RENDER
