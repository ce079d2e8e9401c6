/*
 * Holds the consent and rating answers in three fields that mirror three store keys: attach()
 * loads them, and a remembered answer changes its field, then writes all three back. Without a
 * store the fields alone keep them.
 */
#include "platform/service_memory.h"

#include "platform/log.h"

namespace platform {

namespace {
constexpr const char* kConsent = "consent_answered";
constexpr const char* kRatingDone = "rating_answered";
constexpr const char* kRatingLater = "rating_later_until";

template <class T>
T read(const KeyValueStore& s, const char* key, T fallback) {
    auto v = s.get(key);
    if (!v) return fallback;
    if (auto p = std::get_if<T>(&*v)) return *p;
    log_warn(std::string("services: the remembered \"") + key + "\" does not read; taken as never answered");
    return fallback;
}
}  // namespace

// The fields are cleared before the null check, so answers read from an earlier store don't carry
// over. The pointer is kept for later saves, so the store must stay alive while attached.
void ServiceMemory::attach(KeyValueStore* store) {
    store_ = store;
    consent_answered_ = false;
    rating_done_ = false;
    rating_later_until_ = 0;
    if (!store_) return;
    consent_answered_ = read<bool>(*store_, kConsent, false);
    rating_done_ = read<bool>(*store_, kRatingDone, false);
    rating_later_until_ = read<std::int64_t>(*store_, kRatingLater, 0);
}

void ServiceMemory::remember_consent() {
    consent_answered_ = true;
    save();
}

bool ServiceMemory::rating_may_show(std::int64_t now_s) const {
    if (rating_done_) return false;
    // A clock set back by more than the wait must not hold the prompt back for good.
    if (rating_later_until_ - now_s > kLaterWaitS) return true;
    // "Later" at second 1000 stores 87400: 87399 is refused, 87400 allowed. With the clock set
    // back to 500 the gap is 86900, above 86400, so the test above already let it show.
    return now_s >= rating_later_until_;
}

void ServiceMemory::remember_rating(RatingEvent answer, std::int64_t now_s) {
    switch (answer) {
        case RatingEvent::rate:
        case RatingEvent::decline: rating_done_ = true; break;
        case RatingEvent::later:
        case RatingEvent::cancelled: rating_later_until_ = now_s + kLaterWaitS; break;
        default: return;
    }
    save();
}

void ServiceMemory::save() {
    if (!store_) return;
    store_->set(kConsent, consent_answered_);
    store_->set(kRatingDone, rating_done_);
    store_->set(kRatingLater, rating_later_until_);
    if (!store_->flush()) log_warn("services: the consent and rating answers were not written; kept for this run");
}

}  // namespace platform
