#pragma once
// Sound cues by name and one looped music track. The engine and shell play
// through this interface; the front end provides the real output, tests a
// recorder.
#include <map>
#include <string>
#include <vector>

namespace platform {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void play(const std::string& cue) = 0;
    // Starting the music stops a running track first, so two loops never play.
    virtual void start_music(const std::string& track) = 0;
    virtual void stop_music() = 0;
    virtual void stop_all() = 0;
    virtual bool music_playing() const = 0;
};

// Records every cue; starting music counts as playing the track's name.
class RecordingSound : public SoundOutput {
public:
    void play(const std::string& cue) override;
    void start_music(const std::string& track) override;
    void stop_music() override { music_.clear(); }
    void stop_all() override { music_.clear(); ++stop_all_count_; }
    bool music_playing() const override { return !music_.empty(); }
    const std::string& music() const { return music_; }

    const std::vector<std::string>& log() const { return log_; }
    int count(const std::string& cue) const;
    int stop_all_count() const { return stop_all_count_; }
    void clear_log() { log_.clear(); }

private:
    std::vector<std::string> log_;
    std::string music_;
    int stop_all_count_ = 0;
};

// Forwards to another output and records too (the window runs this way under a script).
class TeeSound : public RecordingSound {
public:
    explicit TeeSound(SoundOutput& out) : out_(out) {}
    void play(const std::string& cue) override { RecordingSound::play(cue); out_.play(cue); }
    void start_music(const std::string& t) override { RecordingSound::start_music(t); out_.start_music(t); }
    void stop_music() override { RecordingSound::stop_music(); out_.stop_music(); }
    void stop_all() override { RecordingSound::stop_all(); out_.stop_all(); }

private:
    SoundOutput& out_;
};

}  // namespace platform
