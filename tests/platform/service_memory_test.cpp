// What the consent service and the rating prompt remember between runs.
#include <gtest/gtest.h>

#include "platform/key_value_store.h"
#include "platform/service_memory.h"

namespace {

using platform::RatingEvent;
using platform::ServiceMemory;

TEST(ServiceMemory, TheRatingPromptWaitsADayAfterLaterAndNeverReturnsAfterAnAnswer) {
    constexpr std::int64_t t0 = 1'800'000'000, day = ServiceMemory::kLaterWaitS;
    struct Case {
        RatingEvent answer;
        std::int64_t asked_at;
        bool may_show;
    };
    // The wait ends exactly at one day: one second less is refused, the full day is allowed.
    // Cancelling is held to the same wait, while decline and rate still block after 365 days.
    const Case cases[] = {
        {RatingEvent::later, t0 + day - 1, false},     {RatingEvent::later, t0 + day, true},
        {RatingEvent::cancelled, t0 + 60, false},      {RatingEvent::cancelled, t0 + day, true},
        {RatingEvent::decline, t0 + 365 * day, false}, {RatingEvent::rate, t0 + 365 * day, false},
        {RatingEvent::displayed, t0, true},            // only answers count
        {RatingEvent::later, t0 - 3 * day, true},      // the clock set back: not held for good
    };
    for (const auto& c : cases) {
        platform::MemoryStore store;
        {
            // This object is gone before the next one is made, so the answer can reach the second
            // only through the store.
            ServiceMemory m(&store);
            EXPECT_TRUE(m.rating_may_show(t0));
            m.remember_rating(c.answer, t0);
        }
        ServiceMemory after_restart(&store);
        EXPECT_EQ(after_restart.rating_may_show(c.asked_at), c.may_show)
            << static_cast<int>(c.answer) << " asked " << c.asked_at - t0 << " s later";
    }
}

TEST(ServiceMemory, AConsentAnswerIsKeptAndAValueThatDoesNotReadCountsAsUnanswered) {
    platform::MemoryStore store;
    // Each statement uses its own temporary, so the answer is read back from the store and not
    // from memory.
    ServiceMemory(&store).remember_consent();
    EXPECT_TRUE(ServiceMemory(&store).consent_answered());
    // Values under the right keys that do not read as answers. Both must fall back to unanswered,
    // so consent is asked again and the rating prompt may show.
    store.set("consent_answered", std::string("yes"));
    store.set("rating_answered", std::int64_t{1});
    ASSERT_TRUE(store.flush());
    ServiceMemory damaged(&store);
    EXPECT_FALSE(damaged.consent_answered());
    EXPECT_TRUE(damaged.rating_may_show(0));
    // Without a store the answers last for the run.
    ServiceMemory run_only;
    run_only.remember_consent();
    EXPECT_TRUE(run_only.consent_answered());
}

}  // namespace
