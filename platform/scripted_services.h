#pragma once
// Scripted device services for tests and the script player: every answer is
// set by a knob and posted on the scheduler, and every request is counted so a
// test can see what the app asked for. Nothing is drawn.
//
// Defaults: the network reachable, play services available, the advertising
// service supported and ready, consent not required, no ad filled, the rating
// prompt closed at once, tracking not supported, opening an address recorded
// and nothing else. A shown consent form is answered at once. Consent and
// rating answers are remembered as the real services remember them
// (`memory`, on the virtual clock); attach a store to keep them across a
// restart.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scheduler.h"
#include "platform/service_memory.h"
#include "platform/services.h"

namespace platform {

class ScriptedServices : public DateSource,
                         public UrlOpener,
                         public Reachability,
                         public AdService,
                         public RatingPrompt,
                         public PlayServices,
                         public Tracking,
                         public AppLifecycle {
public:
    enum class RatingAnswer { close, rate, later, decline, error };
    enum class AdsState { ready, not_ready, unsupported, no_network };
    enum class PlayState { available, missing, resolvable };
    enum class TrackingState { unsupported, authorised, denied };

    explicit ScriptedServices(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~ScriptedServices() override;

    Services services();

    // --- knobs ---
    int day = 15;
    bool reachable = true;  // use set_network() to change it while running
    PlayState play = PlayState::available;
    AdsState ads = AdsState::ready;
    bool fill = false;            // interstitials, banners and rewarded videos load
    bool rewarded_earned = true;  // a shown rewarded video pays (else it is dismissed)
    bool rewarded_supported = true;
    bool consent_required = false;
    bool consent_form_available = true;
    bool consent_update_fails = false;
    bool banner_created = true;
    RatingAnswer rating = RatingAnswer::close;
    TrackingState tracking = TrackingState::unsupported;
    // The services' wall clock is the virtual clock plus this many seconds
    // (a test lets days pass between two runs).
    std::int64_t clock_offset_s = 0;

    // Changes the network and raises the platform's network-change event.
    void set_network(bool reachable_now);
    // `service KEY VALUE` of the script player; "" on success, else what is wrong.
    std::string set(const std::string& key, const std::string& value);
    static const char* keys_help();

    // --- what the app asked for ---
    int interstitial_requests = 0;
    int interstitials_shown = 0;
    int rewarded_requests = 0;
    int rewarded_shown = 0;
    int banner_requests = 0;
    int banner_shows = 0;
    int banners_created = 0;
    int consent_updates = 0;
    int consent_forms_shown = 0;
    int rating_requests = 0;  // asked for, whether or not it showed
    int rating_shows = 0;
    int play_error_dialogs = 0;
    int tracking_requests = 0;
    int reachability_checks = 0;
    int ad_id_requests = 0;
    bool initialised = false;
    bool exit_requested = false;
    std::vector<std::string> opened;
    ServiceMemory memory;

    // --- the interfaces ---
    int day_of_month() const override { return day; }
    void open(const std::string& url) override;
    std::shared_ptr<ReachabilityCheck> start(const std::string& url, StatusHandler on_status) override;
    void on_network_change(std::function<void()> handler) override { network_change_ = std::move(handler); }
    bool supported() const override { return ads != AdsState::unsupported; }
    bool supports_network() const override { return ads != AdsState::no_network; }
    bool supports_rewarded() const override { return rewarded_supported; }
    void initialise(std::function<void()> on_ready) override;
    void update_consent(std::function<void(bool)> ok, std::function<void(ServiceError)> failed) override;
    void load_consent_form(std::function<void(ConsentStatus)> loaded, std::function<void(ServiceError)> failed) override;
    void show_consent_form() override;
    void create_banner(std::function<void(std::shared_ptr<BannerView>)> handed) override;
    std::shared_ptr<Interstitial> create_interstitial() override;
    std::shared_ptr<RewardedVideo> create_rewarded() override;
    void request_advertising_id(std::function<void(const std::string&, bool)> ok,
                                std::function<void(ServiceError)> failed) override;
    void set_listener(std::function<void(RatingEvent)> listener) override { rating_listener_ = std::move(listener); }
    bool show(const std::string& app_id, ServiceError& error) override;
    void check(std::function<void(int)> answer) override;
    bool user_resolvable(int result) const override { return result == 2; }
    void show_error_dialog(int) override { ++play_error_dialogs; }
    bool authorisation_supported() const override { return tracking != TrackingState::unsupported; }
    void request_authorisation(std::function<void(bool)> answer) override;
    void request_identifier(std::function<void(const std::string&, bool)> done) override;
    void exit_app() override { exit_requested = true; }

    void post(std::function<void()> fn);

private:
    struct Check;
    Scheduler& scheduler_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::function<void()> network_change_;
    std::function<void(RatingEvent)> rating_listener_;
    std::vector<std::weak_ptr<Check>> checks_;
};

}  // namespace platform
