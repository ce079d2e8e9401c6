#pragma once
// Device services the app shell talks to: the date, opening an address
// outside the app, network reachability, advertising (banner, interstitial,
// rewarded video, consent, advertising identifier), the store-rating prompt,
// the play-services check, tracking authorisation and the app's life cycle.
//
// Contract, for every implementation (real, stand-in or scripted):
// - Every answer arrives as a callback posted on the scheduler (a 0 ms delay),
//   after the call that asked has returned; never from inside that call.
// - Callbacks run on the game's one thread, in the order they were posted.
// - A service that is not supported on this device says so through its
//   `supported()`; callers then skip it. Failures are reported through the
//   error callbacks with a code and a message and are never thrown.
// - Nothing here logs advertising or tracking identifiers.
#include <functional>
#include <memory>
#include <string>

#include "platform/geometry.h"

namespace platform {

struct ServiceError {
    int code = 0;
    std::string message;
};

// The local date: the day of the month now (1-31).
class DateSource {
public:
    virtual ~DateSource() = default;
    virtual int day_of_month() const = 0;
};

// Opens a web address outside the app (a browser window). Only http and
// https addresses are opened; anything else is refused with a log line.
// A failure to open is logged, not reported.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

// One reachability check of a fixed address. It reports through its status
// callback when it has determined whether the address answers, and again
// whenever that changes.
class ReachabilityCheck {
public:
    virtual ~ReachabilityCheck() = default;
    virtual bool available() const = 0;
    virtual bool determined() const = 0;
};

class Reachability {
public:
    virtual ~Reachability() = default;
    using StatusHandler = std::function<void()>;
    // Starts a new check of `url`; on_status is posted on each report.
    virtual std::shared_ptr<ReachabilityCheck> start(const std::string& url, StatusHandler on_status) = 0;
    // The platform's network-change event.
    virtual void on_network_change(std::function<void()> handler) = 0;
};

enum class ConsentStatus { unknown, not_required, required, obtained };

// Where a banner stands: the service's standard size, 320 by 50, at the top
// edge of a stage `stage_width` wide, aligned right. Nothing a player needs
// to reach may lie under it.
inline constexpr double kBannerWidth = 320;
inline constexpr double kBannerHeight = 50;
inline Rect banner_area(double stage_width) { return {stage_width - kBannerWidth, 0, kBannerWidth, kBannerHeight}; }

// A banner view handed over by the advertising service.
class BannerView {
public:
    virtual ~BannerView() = default;
    // Unit, standard size, placed at the top edge aligned right.
    virtual void configure(const std::string& unit_id) = 0;
    virtual void load(std::function<void()> loaded, std::function<void(ServiceError)> failed) = 0;
    virtual void show() = 0;
};

class Interstitial {
public:
    virtual ~Interstitial() = default;
    virtual void load(const std::string& unit_id, std::function<void()> loaded,
                      std::function<void(ServiceError)> failed) = 0;
    virtual bool loaded() const = 0;
    virtual void show(std::function<void()> shown, std::function<void(ServiceError)> failed_to_show,
                      std::function<void()> dismissed) = 0;
};

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual void load(const std::string& unit_id, std::function<void()> loaded,
                      std::function<void(ServiceError)> failed) = 0;
    virtual bool loaded() const = 0;
    // reward(type, amount) is posted when the player has earned the reward.
    virtual void show(std::function<void()> shown, std::function<void()> dismissed,
                      std::function<void(const std::string& type, int amount)> reward) = 0;
};

class AdService {
public:
    virtual ~AdService() = default;
    virtual bool supported() const = 0;
    virtual bool supports_network() const = 0;
    virtual bool supports_rewarded() const = 0;
    // Sets up and starts the service; on_ready is posted once it is ready.
    virtual void initialise(std::function<void()> on_ready) = 0;
    // Consent information: update, then (when a form is available) load and show.
    virtual void update_consent(std::function<void(bool form_available)> ok,
                                std::function<void(ServiceError)> failed) = 0;
    virtual void load_consent_form(std::function<void(ConsentStatus)> loaded,
                                   std::function<void(ServiceError)> failed) = 0;
    virtual void show_consent_form() = 0;
    // Posts the created view, or null when none could be created.
    virtual void create_banner(std::function<void(std::shared_ptr<BannerView>)> handed) = 0;
    virtual std::shared_ptr<Interstitial> create_interstitial() = 0;
    virtual std::shared_ptr<RewardedVideo> create_rewarded() = 0;
    // The advertising identifier and its limit-ad-tracking flag.
    virtual void request_advertising_id(std::function<void(const std::string& id, bool limited)> ok,
                                        std::function<void(ServiceError)> failed) = 0;
};

enum class RatingEvent { displayed, cancelled, rate, later, decline, app_id_retrieved, app_id_error };
const char* rating_event_name(RatingEvent e);

class RatingPrompt {
public:
    virtual ~RatingPrompt() = default;
    virtual void set_listener(std::function<void(RatingEvent)> listener) = 0;
    // Shows the rating dialog for `app_id` with automatic prompting off;
    // false (with `error` filled) when the prompt cannot be asked for.
    virtual bool show(const std::string& app_id, ServiceError& error) = 0;
};

class PlayServices {
public:
    virtual ~PlayServices() = default;
    static constexpr int kSuccess = 0;
    // Posts the availability answer (kSuccess or an error code).
    virtual void check(std::function<void(int result)> answer) = 0;
    virtual bool user_resolvable(int result) const = 0;
    virtual void show_error_dialog(int result) = 0;
};

class Tracking {
public:
    virtual ~Tracking() = default;
    virtual bool authorisation_supported() const = 0;
    virtual void request_authorisation(std::function<void(bool authorised)> answer) = 0;
    virtual void request_identifier(std::function<void(const std::string& id, bool limited)> done) = 0;
};

// What the app asks of its host: leaving the app.
class AppLifecycle {
public:
    virtual ~AppLifecycle() = default;
    virtual void exit_app() = 0;
};

// One of each, chosen at start-up. All pointers must be set.
struct Services {
    DateSource* date = nullptr;
    UrlOpener* opener = nullptr;
    Reachability* reachability = nullptr;
    AdService* ads = nullptr;
    RatingPrompt* rating = nullptr;
    PlayServices* play = nullptr;
    Tracking* tracking = nullptr;
    AppLifecycle* lifecycle = nullptr;
};

// True for an address the app may hand to an opener: http:// or https://
// followed by a host, with no blanks or control characters.
bool is_web_address(const std::string& url);
// Longer than any store or video page's address, and well within what a
// program's argument may hold; a longer address is refused for its size.
constexpr std::size_t kMaxWebAddressBytes = 8192;

}  // namespace platform
