/*
 * Plays the parts of the ad, consent, rating, play and tracking services with panels built from
 * display objects. A request draws its panel at once where it has one, and callbacks to the app go
 * through post(), which runs them from the scheduler and drops them once the services are gone.
 * Buttons take their panel off the stage themselves, then post or remember the answer. The ad
 * views hold a plain reference to the services and use their stage, scheduler and scope, so the
 * services must outlive any call on a view. Dialogs are also listed weakly in panels_, so that the
 * destructor can clear those still showing.
 */
#include "platform/service_standins.h"

#include "platform/dialog_look.h"
#include "platform/log.h"

namespace platform {

DisplayPtr make_standin_panel(const std::string& name, double x, double y, double w, double h,
                              const std::string& title, std::uint32_t fill, const Rect* stage) {
    auto p = std::make_shared<DisplayObject>(name);
    p->x = x;
    p->y = y;
    std::uint32_t ink = 0xFFFFFF;
    // The panel's children and dimming use its own coordinates, so the stage rectangle is shifted
    // by the panel's corner: for a dialog at (100, 176) a stage starting at (0, 0) becomes (-100,
    // -176). `fill` is used only in the other branch.
    if (stage) {
        // A system dialog: the game's dialog look, over the dimmed stage.
        dialog_look::make_dialog(*p, {0, 0, w, h}, {stage->x - x, stage->y - y, stage->w, stage->h});
        ink = dialog_look::kTitleInk;
    } else {
        p->own_rect = {0, 0, w, h};
        p->look.shape = Shape::round_rect;
        p->look.fill = fill;
        p->look.line = 0x202020;
        p->look.line_width = 2;
    }
    auto t = std::make_shared<TextField>("title");
    t->own_rect = {10, 10, w - 20, 30};
    t->text = title;
    t->font_size = 20;
    t->bold = true;
    t->colour = ink;
    t->align = TextField::Align::centre;
    t->mouse_enabled = false;
    p->add_child(t);
    return p;
}

// Position is relative to the panel. The listener keeps its own copy of `on_click` for the
// button's life, so a callback that held its panel by shared pointer would form a cycle and keep
// the panel alive; callers capture a weak pointer or go through a member instead.
DisplayPtr add_standin_button(const DisplayPtr& panel, const std::string& name, double x, double y, double w,
                              double h, const std::string& caption, std::function<void()> on_click) {
    auto b = std::make_shared<DisplayObject>(name);
    b->x = x;
    b->y = y;
    b->own_rect = {0, 0, w, h};
    Look face;
    face.shape = Shape::round_rect;
    face.fill = 0xDCE6F0;
    face.line = 0x202020;
    face.line_width = 2;
    face.caption = caption;
    face.caption_size = 16;
    face.caption_colour = dialog_look::kInk;
    dialog_look::make_raised(*b, face);
    b->hand_cursor = true;
    b->add_listener(EventType::click, "standin", [on_click](Event&) { on_click(); });
    panel->add_child(b);
    return b;
}

namespace {

// The box of a dialog that may come over a menu: below the splash's title, so
// the game's name stays in view above it, and large enough to lie over the
// whole button column of whichever menu page or level title is showing, never
// over half a button.
constexpr Rect kMenuDialog{100, 176, 600, 290};

std::shared_ptr<TextField> add_text(const DisplayPtr& panel, const std::string& name, double x, double y, double w,
                                    const std::string& text) {
    auto t = std::make_shared<TextField>(name);
    t->own_rect = {x, y, w, 26};
    t->text = text;
    t->font_size = 16;
    t->colour = dialog_look::kInk;
    t->align = TextField::Align::centre;
    t->mouse_enabled = false;
    panel->add_child(t);
    return t;
}

// Draws nothing until show(). The strip belongs to this view and leaves the stage when the view is
// destroyed; it is not among the panels the services clear.
class StandInBanner : public BannerView {
public:
    explicit StandInBanner(StandInServices& s) : s_(s) {}
    ~StandInBanner() override {
        if (strip_) strip_->remove_from_parent();
    }
    void configure(const std::string&) override {}
    // Loading can't fail here, so the error callback is dropped; the success callback still
    // arrives through the scheduler, after load() has returned.
    void load(std::function<void()> loaded, std::function<void(ServiceError)>) override { s_.post(std::move(loaded)); }
    void show() override {
        // Built on the first show and reused by later ones, so repeated calls never make a second
        // strip. On a stage 800 wide it starts at x = 480 and ends at the right edge.
        if (!strip_) {
            // Standard banner size, top edge, aligned right.
            Rect a = banner_area(s_.stage().stage_width());
            strip_ = make_standin_panel("standinBanner", a.x, a.y, a.w, a.h, "Banner ad", 0x3A6EA5);
            strip_->mouse_children = false;
        }
        s_.stage().add_child(strip_);
    }

private:
    StandInServices& s_;
    DisplayPtr strip_;
};

class StandInInterstitial : public Interstitial {
public:
    explicit StandInInterstitial(StandInServices& s) : s_(s) {}
    void load(const std::string&, std::function<void()> loaded, std::function<void(ServiceError)>) override {
        // Set before the callback is posted, so loaded() is already true when load() returns.
        loaded_ = true;
        s_.post(std::move(loaded));
    }
    bool loaded() const override { return loaded_; }
    void show(std::function<void()> shown, std::function<void(ServiceError)>, std::function<void()> dismissed) override {
        auto& st = s_.stage();
        const Rect all{0, 0, st.stage_width(), st.stage_height()};
        auto panel = make_standin_panel("standinInterstitial", 0, 0, st.stage_width(), st.stage_height(),
                                        "Advertisement", 0x2E3B4E, &all);
        // The text box is 26 high, so half the stage height less 13 centres it: on a stage 600
        // high it spans 287 to 313.
        add_text(panel, "body", 0, st.stage_height() / 2 - 13, st.stage_width(), "A full-screen ad would show here.");
        // The close handler lives inside the panel's own button, hence the weak pointer.
        std::weak_ptr<DisplayObject> wp = panel;
        StandInServices* s = &s_;
        add_standin_button(panel, "close", st.stage_width() - 110, 10, 100, 40, "Close X", [wp, s, dismissed] {
            if (auto p = wp.lock()) p->remove_from_parent();
            s->post(dismissed);
        });
        s_.show_panel(panel);
        s_.post(std::move(shown));
    }

private:
    StandInServices& s_;
    bool loaded_ = false;
};

// The countdown state sits in shared cells held by the timer and close callbacks, not in this
// object, so a running video doesn't depend on the view still being held by the app.
class StandInRewarded : public RewardedVideo, public std::enable_shared_from_this<StandInRewarded> {
public:
    explicit StandInRewarded(StandInServices& s) : s_(s) {}
    void load(const std::string&, std::function<void()> loaded, std::function<void(ServiceError)>) override {
        loaded_ = true;
        s_.post(std::move(loaded));
    }
    bool loaded() const override { return loaded_; }
    void show(std::function<void()> shown, std::function<void()> dismissed,
              std::function<void(const std::string&, int)> reward) override {
        auto& st = s_.stage();
        const Rect all{0, 0, st.stage_width(), st.stage_height()};
        auto panel = make_standin_panel("standinRewarded", 150, 90, 500, 300, "Rewarded video", 0x4E3B2E, &all);
        auto text = add_text(panel, "countdown", 0, 130, 500, "Reward in 5 s");
        std::weak_ptr<DisplayObject> wp = panel;
        StandInServices* s = &s_;
        // Starts at 5 and drops once a second: four ticks show 4, 3, 2 and 1, and the fifth pays.
        auto remaining = std::make_shared<int>(5);
        auto paid = std::make_shared<bool>(false);
        // The close handler is built before the timer exists, so it captures this cell and reads
        // the id that is stored in it further down.
        auto timer = std::make_shared<TimerId>(0);
        auto close = [wp, s, dismissed, timer] {
            // Stopping the countdown first is what makes an early close pay nothing; after the
            // reward has been posted, closing only dismisses.
            s->scheduler().cancel(*timer);
            if (auto p = wp.lock()) p->remove_from_parent();
            s->post(dismissed);
        };
        add_standin_button(panel, "close", 390, 10, 100, 40, "Close X", close);
        // The timer reaches the text weakly, so it doesn't keep the label alive. It is also
        // started in the services' scope, which their destructor ends.
        std::weak_ptr<TextField> wt = text;
        *timer = s_.scheduler().interval(
            1000,
            [s, wt, remaining, paid, reward, timer] {
                if (*paid) return;
                --*remaining;
                auto t = wt.lock();
                if (*remaining > 0) {
                    if (t) t->text = "Reward in " + std::to_string(*remaining) + " s";
                    return;
                }
                *paid = true;
                s->scheduler().cancel(*timer);
                if (t) t->text = "Reward earned: 10 coins";
                // Only the reward is posted here. The panel stays up with its new text until the
                // player closes it, so a paid video reports the reward before the dismissal.
                s->post([reward] { reward("coins", 10); });
            },
            &s_.scope());
        s_.show_panel(panel);
        s_.post(std::move(shown));
    }

private:
    StandInServices& s_;
    bool loaded_ = false;
};

}  // namespace

StandInServices::StandInServices(Stage& stage, Scheduler& scheduler, std::function<std::int64_t()> now_s)
    : stage_(stage), scheduler_(scheduler), now_s_(std::move(now_s)) {}

// The flag goes down first, so callbacks still waiting in the scheduler do nothing from here on;
// then the scope with the countdown timers ends, and last the panels are taken down.
StandInServices::~StandInServices() {
    *alive_ = false;
    scope_.end();
    // The services go with the app: nothing of theirs stays drawn.
    for (auto& w : panels_)
        if (auto p = w.lock()) p->remove_from_parent();
}

void StandInServices::show_panel(const DisplayPtr& panel) {
    // Entries whose panel has been freed are dropped on each new one, so the list doesn't grow
    // with every ad shown.
    std::erase_if(panels_, [](const std::weak_ptr<DisplayObject>& w) { return w.expired(); });
    panels_.push_back(panel);
    stage_.add_child(panel);
}

// Stores plain pointers to this object, which must therefore outlive the use of `s`.
void StandInServices::fill(Services& s) {
    s.ads = this;
    s.rating = this;
    s.play = this;
    s.tracking = this;
}

void StandInServices::post(std::function<void()> fn) {
    // The callback holds the flag weakly and tests both that it exists and that it is true: the
    // value covers the time while the destructor runs, the lock covers the time after it.
    std::weak_ptr<bool> alive = alive_;
    scheduler_.delay(0, [alive, fn = std::move(fn)] {
        if (auto a = alive.lock(); a && *a) fn();
    });
}

void StandInServices::initialise(std::function<void()> on_ready) { post(std::move(on_ready)); }

void StandInServices::update_consent(std::function<void(bool)> ok, std::function<void(ServiceError)>) {
    post([ok] { ok(true); });
}

void StandInServices::load_consent_form(std::function<void(ConsentStatus)> loaded, std::function<void(ServiceError)>) {
    // The status is fixed when the form is asked for; an answer given before the callback runs
    // doesn't change what it reports.
    auto st = memory_.consent_answered() ? ConsentStatus::obtained : ConsentStatus::required;
    post([loaded, st] { loaded(st); });
}

void StandInServices::show_consent_form() {
    const Rect all{0, 0, stage_.stage_width(), stage_.stage_height()};
    auto panel = make_standin_panel("standinConsent", kMenuDialog.x, kMenuDialog.y, kMenuDialog.w, kMenuDialog.h,
                                    "May ads be chosen for you?", 0x2E4E3B, &all);
    add_text(panel, "body1", 0, 64, kMenuDialog.w, "This game is free and shows ads.");
    add_text(panel, "body2", 0, 92, kMenuDialog.w, "With your consent they are chosen by what interests you;");
    add_text(panel, "body3", 0, 120, kMenuDialog.w, "without it they are not. You can play either way.");
    std::weak_ptr<DisplayObject> wp = panel;
    // Both buttons share this handler, because memory keeps only that the question was answered,
    // not which way.
    auto answer = [this, wp] {
        memory_.remember_consent();
        if (auto p = wp.lock()) p->remove_from_parent();
    };
    // Two buttons 210 wide at 70 and 320 leave 70 free on either side of the 600 wide dialog and
    // 40 between them.
    add_standin_button(panel, "consent", 70, 180, 210, 56, "Consent", answer);
    add_standin_button(panel, "noConsent", 320, 180, 210, 56, "Do not consent", answer);
    show_panel(panel);
}

void StandInServices::create_banner(std::function<void(std::shared_ptr<BannerView>)> handed) {
    auto v = std::make_shared<StandInBanner>(*this);
    // The posted callback holds the view until it is handed over; from then on its life is up to
    // the receiver.
    post([handed, v] { handed(v); });
}

std::shared_ptr<Interstitial> StandInServices::create_interstitial() {
    return std::make_shared<StandInInterstitial>(*this);
}

std::shared_ptr<RewardedVideo> StandInServices::create_rewarded() { return std::make_shared<StandInRewarded>(*this); }

void StandInServices::request_advertising_id(std::function<void(const std::string&, bool)> ok,
                                             std::function<void(ServiceError)>) {
    post([ok] { ok("stand-in", true); });
}

bool StandInServices::show(const std::string&, ServiceError&) {
    // An answered panel is still held by rating_panel_ but has no parent, so it is the parent that
    // tells whether the prompt is showing.
    if (rating_panel_ && rating_panel_->parent()) return true;  // already asking
    // As the platforms' own quotas do: the request is taken, nothing shows.
    if (!memory_.rating_may_show(now_s_())) return true;
    const Rect all{0, 0, stage_.stage_width(), stage_.stage_height()};
    auto panel = make_standin_panel("standinRating", kMenuDialog.x, kMenuDialog.y, kMenuDialog.w, kMenuDialog.h,
                                    "Enjoying the game?", 0x4E2E4B, &all);
    add_text(panel, "body", 0, 90, kMenuDialog.w, "Please rate it in the store.");
    // Builds the click handler for one button's event. The clock is read at the click, so the wait
    // after "Later" counts from the answer, not from when the prompt appeared.
    auto answer = [this](RatingEvent e) {
        return [this, e] {
            if (rating_panel_) rating_panel_->remove_from_parent();
            memory_.remember_rating(e, now_s_());
            post([this, e] {
                // The listener is looked up when the callback runs, so one set or replaced after
                // the click still gets the event.
                if (rating_listener_) rating_listener_(e);
            });
        };
    };
    add_standin_button(panel, "rate", 30, 170, 160, 56, "Rate", answer(RatingEvent::rate));
    add_standin_button(panel, "later", 220, 170, 160, 56, "Later", answer(RatingEvent::later));
    add_standin_button(panel, "decline", 410, 170, 160, 56, "No thanks", answer(RatingEvent::decline));
    rating_panel_ = panel;
    show_panel(panel);
    // Posted before any button can be clicked, so the listener hears `displayed` ahead of the
    // answer.
    post([this] {
        if (rating_listener_) rating_listener_(RatingEvent::displayed);
    });
    return true;
}

void StandInServices::check(std::function<void(int)> answer) {
    post([answer] { answer(kSuccess); });
}

void StandInServices::request_authorisation(std::function<void(bool)> answer) {
    // Refuses, in line with authorisation_supported() being false.
    post([answer] { answer(false); });
}

void StandInServices::request_identifier(std::function<void(const std::string&, bool)>) {}

}  // namespace platform
