#pragma once
// What the phone's consent service and store-rating prompt remember on the
// device between runs of the app, so the stand-ins and the scripted fakes
// answer as the real services do:
// - a consent answer is kept: the form is needed again only while none is;
// - a rating prompt answered "Rate" or "No thanks" does not come back;
//   "Later" (or closing it) holds it back for at least a day.
// It lives in a key-value store of its own, never in the game's saved
// progress; without one it lasts for the run. A value that does not read
// counts as never answered.
#include <cstdint>

#include "platform/key_value_store.h"
#include "platform/services.h"

namespace platform {

class ServiceMemory {
public:
    static constexpr std::int64_t kLaterWaitS = 24 * 60 * 60;

    explicit ServiceMemory(KeyValueStore* store = nullptr) { attach(store); }
    // Reads what `store` holds (null: start empty, kept for the run only).
    void attach(KeyValueStore* store);

    bool consent_answered() const { return consent_answered_; }
    void remember_consent();

    // Whether the rating dialog may show at `now_s` (seconds of the wall clock).
    bool rating_may_show(std::int64_t now_s) const;
    // The player's answer to a shown dialog; other events change nothing.
    void remember_rating(RatingEvent answer, std::int64_t now_s);

private:
    void save();

    KeyValueStore* store_ = nullptr;
    bool consent_answered_ = false;
    bool rating_done_ = false;
    std::int64_t rating_later_until_ = 0;
};

}  // namespace platform
