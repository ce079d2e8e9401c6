/*
 * Logs cues and started tracks by name in one list, so a single count covers both; the current
 * track is also kept separately.
 */
#include "platform/sound.h"

#include <algorithm>

namespace platform {

void RecordingSound::play(const std::string& cue) { log_.push_back(cue); }

void RecordingSound::start_music(const std::string& track) {
    music_ = track;
    log_.push_back(track);
}

int RecordingSound::count(const std::string& cue) const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), cue));
}

}  // namespace platform
