// Main: interstitials, the ad timers, consent, the banner and the rating prompt.
#include "platform/log.h"
#include "shell/main_clip.h"

namespace shell {

namespace {
constexpr std::int64_t kBannerPeriodMs = 60000;
}

// Starts a request and returns at once, so levelSelectfun() goes on to the level select while the
// ad still loads. The ad is shown from the load callback, on whatever screen is up by then. With
// no support, no ad unit or no ad object it gives up and the game carries on without one.
void Main::ad_play() {
    if (!svc_.ads->supported()) return;
    if (settings_.interstitial_unit.empty()) {
        platform::log_info("ads: no interstitial ad unit; interstitials are off");
        return;
    }
    auto ad = svc_.ads->create_interstitial();
    if (!ad) return;
    // A later call replaces this member, but the callbacks below use the ad they captured, so an
    // earlier request still shows its own ad.
    _interstitial = ad;
    ad->load(
        settings_.interstitial_unit,
        guard([ad] {
            ad->show([] { platform::log_info("ads: interstitial shown"); },
                     [](platform::ServiceError e) {
                         platform::log_info("ads: interstitial failed to show, code " + std::to_string(e.code));
                     },
                     [ad] { platform::log_info("ads: interstitial dismissed"); });
        }),
        guard([](platform::ServiceError e) {
            platform::log_info("ads: interstitial failed to load, code " + std::to_string(e.code));
        }));
}

void Main::ad_fun() {
    if (auto p = find("ad_load")) {
        p->visible = true;
        p->x = 150;
        p->y = 150;
    }
}

void Main::ad_off() {
    if (auto p = find("ad_load")) p->visible = false;
}

// Runs on each game entry until on_rating() has set rating_check. The show call reports refusal by
// returning false and filling `e`, which is only logged.
void Main::initRate() {
    if (progress_.rating_check) return;
    if (settings_.rating_app_id.empty()) return;  // switched off, said once at load
    platform::ServiceError e;
    if (!svc_.rating->show(settings_.rating_app_id, e))
        platform::log_info("rating: error " + std::to_string(e.code) + ": " + e.message);
}

void Main::on_rating(platform::RatingEvent e) {
    platform::log_info(std::string("rating: ") + platform::rating_event_name(e));
    // Only the `rate` event ends the prompting. After any other event the flag stays as it was, so
    // the next game entry may ask again.
    if (e != platform::RatingEvent::rate) return;
    progress_.rating_check = true;
    storeobject();
}

void Main::initialisedHandler() {
    svc_.ads->update_consent(
        guard([this](bool form_available) {
            // The consent form goes through three steps, each started by the answer to the one
            // before: update, load, then show, and the last only when the status is `required`.
            if (!form_available) return;
            svc_.ads->load_consent_form(guard([this](platform::ConsentStatus st) {
                                            if (st == platform::ConsentStatus::required) svc_.ads->show_consent_form();
                                        }),
                                        guard([](platform::ServiceError) {}));
        }),
        guard([](platform::ServiceError e) {
            platform::log_info("ads: consent update failed: " + std::to_string(e.code) + " " + e.message);
        }));
    if (settings_.banner_unit.empty()) {
        platform::log_info("ads: no banner ad unit; the banner is off");
        return;
    }
    svc_.ads->create_banner(guard([this](std::shared_ptr<platform::BannerView> view) {
        if (!view) {
            platform::log_info("ads: no banner view was created");
            return;
        }
        // Must be set before the timer starts, because banner_refresh() does nothing while banner_
        // is null.
        banner_ = view;
        banner_->configure(settings_.banner_unit);
        // Tied to scope_ and not to game_scope_, which unload_level() resets, so leaving a level
        // does not end the refreshes.
        sch_.interval(kBannerPeriodMs, guard([this] { banner_refresh(); }), &scope_);
    }));
}

void Main::banner_refresh() {
    if (!banner_) return;
    auto loaded = guard([] { platform::log_info("ads: banner loaded"); });
    auto failed = guard([](platform::ServiceError e) {
        platform::log_info("ads: banner failed, code " + std::to_string(e.code));
    });
    banner_->load(loaded, failed);
    banner_->show();
    banner_->load(loaded, failed);
}

}  // namespace shell
