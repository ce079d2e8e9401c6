#pragma once
// Stand-ins for the phone-only services (advertising, consent, rating prompt,
// play services, tracking) that a player can see in the window: each draws a
// plain panel on top of the stage, built from display objects, and answers
// through the scheduler as the real service would.
//
// - banner: a strip at the stage's top edge, aligned right, once loaded and shown;
// - interstitial: a panel over the whole stage with a close control;
// - rewarded video: a panel that counts down five seconds, then pays and offers close
//   (closing early pays nothing);
// - consent form: a question with "Consent" and "Do not consent", below the
//   splash's title so the game's name stays in view;
// - every one but the banner is drawn as a dialog over the dimmed stage;
// - rating prompt: "Rate", "Later" and "No thanks";
// - consent and rating answers are remembered as the real services do
//   (platform/service_memory.h): the form only while unanswered, the prompt
//   never after "Rate" or "No thanks", not for a day after "Later";
// - play services: always available; tracking authorisation: not supported.
#include <memory>
#include <vector>

#include "platform/scheduler.h"
#include "platform/service_memory.h"
#include "platform/services.h"
#include "platform/stage.h"

namespace platform {

class StandInServices : public AdService, public RatingPrompt, public PlayServices, public Tracking {
public:
    // `now_s` reads the wall clock in seconds (for the rating prompt's wait).
    StandInServices(Stage& stage, Scheduler& scheduler, std::function<std::int64_t()> now_s);
    ~StandInServices() override;

    // Where the answers are remembered between runs (null: this run only).
    void remember_in(KeyValueStore* store) { memory_.attach(store); }

    // Fills the phone-only slots of `s`; the rest stay as they are.
    void fill(Services& s);

    bool supported() const override { return true; }
    bool supports_network() const override { return true; }
    bool supports_rewarded() const override { return true; }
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
    bool user_resolvable(int) const override { return false; }
    void show_error_dialog(int) override {}
    bool authorisation_supported() const override { return false; }
    void request_authorisation(std::function<void(bool)> answer) override;
    void request_identifier(std::function<void(const std::string&, bool)> done) override;

    // For the stand-in views.
    void post(std::function<void()> fn);
    void show_panel(const DisplayPtr& panel);  // on top of the stage, taken away with the services
    Stage& stage() { return stage_; }
    Scheduler& scheduler() { return scheduler_; }
    Scope& scope() { return scope_; }

private:
    Stage& stage_;
    Scheduler& scheduler_;
    Scope scope_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::function<void(RatingEvent)> rating_listener_;
    std::function<std::int64_t()> now_s_;
    ServiceMemory memory_;
    DisplayPtr rating_panel_;
    std::vector<std::weak_ptr<DisplayObject>> panels_;
};

// A panel with a title, `w` by `h`, top-left at (x, y): with `stage` (the
// stage's rectangle) a dialog over the dimmed stage (platform/dialog_look.h),
// else a plain box filled with `fill` (the banner).
DisplayPtr make_standin_panel(const std::string& name, double x, double y, double w, double h,
                              const std::string& title, std::uint32_t fill, const Rect* stage = nullptr);
// A button inside a panel, with the hand cursor; `on_click` runs on click.
DisplayPtr add_standin_button(const DisplayPtr& panel, const std::string& name, double x, double y, double w,
                              double h, const std::string& caption, std::function<void()> on_click);

}  // namespace platform
