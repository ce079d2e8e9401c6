/*
 * Plays the part of the platform's outside services from a script: one object answers for ads,
 * consent, rating, network and the rest, according to settings that set() changes by key. Requests
 * bump counters and send their callbacks through post(), so an answer arrives from the scheduler
 * and not inside the call that asked for it. Most answers are fixed when the request is made,
 * while reachability is read when the answer runs. The ad objects handed out refer back to this
 * object for settings, counters and posting, so they must not be used after it is gone.
 */
#include "platform/scripted_services.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "platform/log.h"

namespace platform {

// The caller owns the check; checks_ holds it weakly, so letting go of it ends its status calls.
// Until `known` is set by the first answer, `avail` is only a default.
struct ScriptedServices::Check : ReachabilityCheck {
    bool avail = false;
    bool known = false;
    StatusHandler on_status;
    bool available() const override { return avail; }
    bool determined() const override { return known; }
};

namespace {

// Ads fill as the script says; the answer comes on a later tick, as a real
// service's would. Returns whether the ad filled.
bool answer_load(ScriptedServices& s, std::function<void()> loaded, std::function<void(ServiceError)> failed) {
    // `fill` is read now, so changing it before the tick does not alter an answer already on its
    // way.
    if (!s.fill) {
        s.post([failed] { failed({3, "no fill"}); });
        return false;
    }
    s.post(std::move(loaded));
    return true;
}

class ScriptedBanner : public BannerView {
public:
    explicit ScriptedBanner(ScriptedServices& s) : s_(s) {}
    void configure(const std::string&) override {}
    void load(std::function<void()> loaded, std::function<void(ServiceError)> failed) override {
        ++s_.banner_requests;
        answer_load(s_, std::move(loaded), std::move(failed));
    }
    void show() override { ++s_.banner_shows; }

private:
    ScriptedServices& s_;
};

class ScriptedInterstitial : public Interstitial {
public:
    explicit ScriptedInterstitial(ScriptedServices& s) : s_(s) {}
    void load(const std::string&, std::function<void()> loaded, std::function<void(ServiceError)> failed) override {
        ++s_.interstitial_requests;
        // The flag is set during the call, so loaded() is already true before the `loaded`
        // callback runs. The same holds for the rewarded video.
        if (answer_load(s_, std::move(loaded), std::move(failed))) loaded_ = true;
    }
    bool loaded() const override { return loaded_; }
    void show(std::function<void()> shown, std::function<void(ServiceError)>, std::function<void()> dismissed) override {
        ++s_.interstitials_shown;
        // Both callbacks run back to back in one posted task, so no other timer can fire between
        // shown and dismissed.
        s_.post([shown, dismissed] {
            shown();
            dismissed();
        });
    }

private:
    ScriptedServices& s_;
    bool loaded_ = false;
};

class ScriptedRewarded : public RewardedVideo {
public:
    explicit ScriptedRewarded(ScriptedServices& s) : s_(s) {}
    void load(const std::string&, std::function<void()> loaded, std::function<void(ServiceError)> failed) override {
        ++s_.rewarded_requests;
        if (answer_load(s_, std::move(loaded), std::move(failed))) loaded_ = true;
    }
    bool loaded() const override { return loaded_; }
    void show(std::function<void()> shown, std::function<void()> dismissed,
              std::function<void(const std::string&, int)> reward) override {
        ++s_.rewarded_shown;
        // Copied now, so the outcome is settled when the video is shown, not when the callbacks
        // run.
        bool earned = s_.rewarded_earned;
        s_.post([shown, dismissed, reward, earned] {
            shown();
            // The reward comes before the dismissal, so a caller that settles up on dismissal
            // already knows whether it was earned.
            if (earned) reward("coins", 1);
            dismissed();
        });
    }

private:
    ScriptedServices& s_;
    bool loaded_ = false;
};

// Matching is exact and case-sensitive; an unknown word leaves `out` unchanged, so callers can
// pass a live setting directly.
bool parse_bool(const std::string& v, bool& out) {
    if (v == "on" || v == "yes" || v == "true" || v == "1") { out = true; return true; }
    if (v == "off" || v == "no" || v == "false" || v == "0") { out = false; return true; }
    return false;
}

// Sets `out` to the option named `v`; false when none is.
template <class T>
bool pick(const std::string& v, std::initializer_list<std::pair<const char*, T>> options, T& out) {
    for (const auto& [name, value] : options)
        if (v == name) {
            out = value;
            return true;
        }
    return false;
}

}  // namespace

// Tasks still waiting in the scheduler may have captured `this`; clearing the flag makes post()'s
// wrapper skip them.
ScriptedServices::~ScriptedServices() { *alive_ = false; }

// Every pointer leads to this same object and none owns it, so it must outlive whoever uses the
// returned set.
Services ScriptedServices::services() {
    Services s;
    s.date = this;
    s.opener = this;
    s.reachability = this;
    s.ads = this;
    s.rating = this;
    s.play = this;
    s.tracking = this;
    s.lifecycle = this;
    return s;
}

// A 0 ms delay never fires inside the arming call, and delays due together fire in the order
// armed, so posts made in one moment keep their order. The weak pointer lets a task find out that
// this object has gone without keeping anything alive.
void ScriptedServices::post(std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    scheduler_.delay(0, [alive, fn = std::move(fn)] {
        if (auto a = alive.lock(); a && *a) fn();
    });
}

// Nothing is really opened: accepted addresses are recorded in `opened`. The refusal is logged
// without the address itself.
void ScriptedServices::open(const std::string& url) {
    if (!is_web_address(url)) {
        log_warn("opener: refused an address that is not http or https");
        return;
    }
    opened.push_back(url);
}

std::shared_ptr<ReachabilityCheck> ScriptedServices::start(const std::string&, StatusHandler on_status) {
    ++reachability_checks;
    auto c = std::make_shared<Check>();
    c->on_status = std::move(on_status);
    checks_.push_back(c);
    std::weak_ptr<Check> w = c;
    post([this, w] {
        if (auto c = w.lock()) {
            c->known = true;
            // Reads the network as it is when the answer runs, so a set_network() call made after
            // start() but before this tick already counts.
            c->avail = reachable;
            if (c->on_status) c->on_status();
        }
    });
    return c;
}

// Setting the state it already has does nothing: no status calls and no change event.
void ScriptedServices::set_network(bool reachable_now) {
    if (reachable_now == reachable) return;
    reachable = reachable_now;
    // Live checks notice the change; the platform then raises its event.
    for (auto& w : checks_) {
        if (auto c = w.lock()) {
            post([this, w] {
                // Compared again when the task runs, so a check that is already up to date stays
                // quiet. If a check starts online and the network drops before its first answer,
                // that answer reports the drop and this task finds nothing left to tell. Off and
                // on again within one moment cancels out in the same way.
                if (auto c = w.lock(); c && c->avail != reachable) {
                    c->avail = reachable;
                    c->known = true;
                    if (c->on_status) c->on_status();
                }
            });
        }
    }
    // This is where checks whose owners let go are dropped from the list; start() only adds to it.
    checks_.erase(std::remove_if(checks_.begin(), checks_.end(), [](auto& w) { return w.expired(); }), checks_.end());
    // Posted after the per-check tasks, so the live checks hold the new state by the time the
    // listener hears of the change.
    post([this] {
        if (network_change_) network_change_();
    });
}

void ScriptedServices::initialise(std::function<void()> on_ready) {
    if (ads != AdsState::ready) return;  // not ready: the event never comes
    // `initialised` turns true just before on_ready runs, not when initialise() is called.
    post([this, on_ready] {
        initialised = true;
        on_ready();
    });
}

// Exactly one of the two callbacks is posted. `ok` is told whether a consent form is available, as
// the setting stood at the time of the request.
void ScriptedServices::update_consent(std::function<void(bool)> ok, std::function<void(ServiceError)> failed) {
    ++consent_updates;
    if (consent_update_fails) post([failed] { failed({2, "consent update failed"}); });
    else post([ok, a = consent_form_available] { ok(a); });
}

void ScriptedServices::load_consent_form(std::function<void(ConsentStatus)> loaded, std::function<void(ServiceError)>) {
    // "Not required" wins even when an answer is remembered; the memory matters only while consent
    // is required. The failure callback is never used.
    auto st = !consent_required ? ConsentStatus::not_required
              : memory.consent_answered() ? ConsentStatus::obtained
                                          : ConsentStatus::required;
    post([loaded, st] { loaded(st); });
}

void ScriptedServices::show_consent_form() {
    ++consent_forms_shown;
    // The answer is remembered on the later tick, so a form loaded before then is still judged by
    // the old memory.
    post([this] { memory.remember_consent(); });
}

void ScriptedServices::create_banner(std::function<void(std::shared_ptr<BannerView>)> handed) {
    std::shared_ptr<BannerView> v;
    if (banner_created) {
        v = std::make_shared<ScriptedBanner>(*this);
        ++banners_created;
    }
    // With banners switched off the callback still runs, but is handed null, so the receiver has
    // to test for it.
    post([handed, v] { handed(v); });
}

std::shared_ptr<Interstitial> ScriptedServices::create_interstitial() {
    return std::make_shared<ScriptedInterstitial>(*this);
}

std::shared_ptr<RewardedVideo> ScriptedServices::create_rewarded() {
    // Null tells the caller there is no rewarded video at all; an interstitial, by contrast, is
    // always created.
    if (!rewarded_supported) return nullptr;
    return std::make_shared<ScriptedRewarded>(*this);
}

void ScriptedServices::request_advertising_id(std::function<void(const std::string&, bool)> ok,
                                              std::function<void(ServiceError)>) {
    ++ad_id_requests;
    post([ok] { ok("scripted-advertising-id", false); });
}

// False means only that the prompt failed, with `error` filled in. True does not promise that
// anything was shown, since the quota may hold it back.
bool ScriptedServices::show(const std::string&, ServiceError& error) {
    if (rating == RatingAnswer::error) {
        error = {1, "rating prompt unavailable"};
        return false;
    }
    ++rating_requests;
    // Virtual time in whole seconds plus the scripted offset: at 2500 ms with an offset of 60 this
    // asks about second 62. A request held back here counts in rating_requests but not in
    // rating_shows, and the listener hears nothing.
    if (!memory.rating_may_show(scheduler_.now_ms() / 1000 + clock_offset_s)) return true;  // the quota: nothing shows
    ++rating_shows;
    // RatingAnswer::close falls through to `cancelled`; `error` has already returned above.
    RatingEvent answer = rating == RatingAnswer::rate      ? RatingEvent::rate
                         : rating == RatingAnswer::later   ? RatingEvent::later
                         : rating == RatingAnswer::decline ? RatingEvent::decline
                                                           : RatingEvent::cancelled;
    // Remembered at once, before the listener is told, so a second request in the same moment
    // already meets the updated memory.
    memory.remember_rating(answer, scheduler_.now_ms() / 1000 + clock_offset_s);
    post([this, answer] {
        // The listener is looked up when the task runs, so one set after show() but before the
        // tick still gets both events, `displayed` first.
        if (!rating_listener_) return;
        rating_listener_(RatingEvent::displayed);
        rating_listener_(answer);
    });
    return true;
}

void ScriptedServices::check(std::function<void(int)> answer) {
    int r = play == PlayState::available ? kSuccess : play == PlayState::resolvable ? 2 : 9;
    post([answer, r] { answer(r); });
}

void ScriptedServices::request_authorisation(std::function<void(bool)> answer) {
    ++tracking_requests;
    // Only `authorised` gives true; unsupported and denied look the same to the caller.
    post([answer, ok = tracking == TrackingState::authorised] { answer(ok); });
}

void ScriptedServices::request_identifier(std::function<void(const std::string&, bool)> done) {
    post([done] { done("scripted-tracking-id", false); });
}

const char* ScriptedServices::keys_help() {
    return "network on|off, play available|missing|resolvable, ads ready|not_ready|unsupported|no_network, "
           "fill on|off, rewarded earned|cancelled|unsupported, consent required|not_required, "
           "consent_form on|off, consent_update ok|fail, banner on|off, "
           "rating close|rate|later|decline|error, tracking unsupported|authorised|denied, day 1-31";
}

// Returns an empty string on success, otherwise a message that lists the valid keys. A rejected
// value leaves its setting as it was.
std::string ScriptedServices::set(const std::string& key, const std::string& value) {
    bool b = false;
    auto bad = [&] { return "service " + key + ": unknown value \"" + value + "\" (keys: " + keys_help() + ")"; };
    if (key == "network") {
        if (!parse_bool(value, b)) return bad();
        // Goes through set_network() by way of a temporary: writing `reachable` directly would
        // make that call see no change and tell nobody.
        set_network(b);
    } else if (key == "play") {
        using P = PlayState;
        if (!pick(value, {{"available", P::available}, {"missing", P::missing}, {"resolvable", P::resolvable}}, play))
            return bad();
    } else if (key == "ads") {
        using A = AdsState;
        if (!pick(value,
                  {{"ready", A::ready}, {"not_ready", A::not_ready}, {"unsupported", A::unsupported},
                   {"no_network", A::no_network}},
                  ads))
            return bad();
    } else if (key == "fill") {
        if (!parse_bool(value, fill)) return bad();
    } else if (key == "rewarded") {
        // One key drives two flags. "unsupported" leaves rewarded_earned alone, while the other
        // two words also switch support back on.
        if (value == "earned") { rewarded_earned = true; rewarded_supported = true; }
        else if (value == "cancelled") { rewarded_earned = false; rewarded_supported = true; }
        else if (value == "unsupported") rewarded_supported = false;
        else return bad();
    } else if (key == "consent") {
        if (!pick(value, {{"required", true}, {"not_required", false}}, consent_required)) return bad();
    } else if (key == "consent_form") {
        if (!parse_bool(value, consent_form_available)) return bad();
    } else if (key == "consent_update") {
        // The field records failure, so "ok" maps to false and "fail" to true.
        if (!pick(value, {{"ok", false}, {"fail", true}}, consent_update_fails)) return bad();
    } else if (key == "banner") {
        if (!parse_bool(value, banner_created)) return bad();
    } else if (key == "rating") {
        using R = RatingAnswer;
        if (!pick(value,
                  {{"close", R::close}, {"rate", R::rate}, {"later", R::later}, {"decline", R::decline},
                   {"error", R::error}},
                  rating))
            return bad();
    } else if (key == "tracking") {
        using T = TrackingState;
        if (!pick(value, {{"unsupported", T::unsupported}, {"authorised", T::authorised}, {"denied", T::denied}},
                  tracking))
            return bad();
    } else if (key == "day") {
        try {
            // std::stoi throws on text without a number and on one too large for int; the catch
            // turns both into the usual message. `day` is written only after the range check, so 0
            // or 32 leaves it unchanged.
            int d = std::stoi(value);
            if (d < 1 || d > 31) return bad();
            day = d;
        } catch (...) {
            return bad();
        }
    } else {
        return "service: unknown key \"" + key + "\" (keys: " + keys_help() + ")";
    }
    return "";
}

}  // namespace platform
