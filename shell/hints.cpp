// Main: room hints from the hint panel and the walkthrough video pages.
#include "platform/log.h"
#include "shell/main_clip.h"

namespace shell {

namespace {
std::string main_label(const platform::DisplayPtr& child) {
    auto c = child ? child->as_clip() : nullptr;
    return c ? c->current_label() : std::string();
}
}  // namespace

// Finds the picture of the current room; true when found. Leaves the panel on
// the level's page and its pictures on the match (on the last when none).
bool Main::hintcheckfun() {
    auto panel = find_clip("hintboxpanel");
    if (!panel) return false;
    return show_hint_of(*panel, main_label(level_main()));
}

// hintcheckfun() on a panel and room already at hand.
bool Main::show_hint_of(platform::Clip& panel, const std::string& room) {
    panel.goto_and_stop(std::clamp(lev_, 1, kLevels));
    auto ss_obj = panel.child("ss");
    auto ss = ss_obj ? ss_obj->as_clip() : nullptr;
    if (!ss) return false;
    if (room.empty()) return false;
    // Runs every frame: the room's picture is found by its label, not by
    // stepping through every picture. A room without one leaves the panel on
    // its last picture.
    auto frame = ss->frame_of(room);
    if (!frame) {
        ss->goto_and_stop(ss->total_frames());
        return false;
    }
    mycheckpanel = 1;
    ss->goto_and_stop(*frame);
    return true;
}

void Main::set_box(const std::string& box_name, bool can_pay, std::function<void()> pay, std::function<void()> earn) {
    auto box = find(box_name);
    if (!box) return;
    auto opt = box->child("opt");
    auto c = opt ? opt->as_clip() : nullptr;
    if (!c) return;
    c->goto_and_stop(can_pay ? 1 : 2);
    auto b = c->child(can_pay ? "btnok" : "btnearn");
    if (!b) return;
    b->hand_cursor = true;
    press(b, box_name + (can_pay ? ".ok" : ".earn"), can_pay ? std::move(pay) : std::move(earn));
}

void Main::hint_btfun() {
    auto child = level_main();
    if (!child) return;
    if (main_label(child) == "start") return;
    mycheckpanel = 0;
    hintcheckfun();
    if (mycheckpanel == 0) return;
    Updatefun();
    auto box = find("hintbox");
    if (!box) return;
    box->visible = true;
    set_text("hintbox.totalcoins", std::to_string(progress_.coinPoint));
    if (auto c = box->child("close_bt")) {
        c->hand_cursor = true;
        press(c, "hintpanelclose_btfun1", [this] {
            if (auto b = find("hintbox")) b->visible = false;
        });
    }
    auto ss = find_clip("hintboxpanel.ss");
    int frame = ss ? ss->current_frame() : 0;
    if (!progress_.hintarr.paid(lev_, frame)) {
        // The box sells the hint of the room it was opened in.
        hint_box_frame_ = frame;
        set_box("hintbox", progress_.coinPoint >= kHintPrice, [this] { hintbtnok_btfun1(); },
                [this] {
                    if (auto b = find("hintbox")) b->visible = false;
                    purchaseEarn();
                });
    } else {
        box->visible = false;
        hintfuncomman();
    }
}

void Main::hintbtnok_btfun1() {
    if (progress_.coinPoint < kHintPrice) return;
    if (auto b = find("hintbox")) b->visible = false;
    if (hint_box_frame_ < 1 || progress_.hintarr.paid(lev_, hint_box_frame_)) {
        hintfuncomman();  // already paid (or nothing to sell): shown, not charged again
        return;
    }
    if (refused_unsaved("a hint")) return;
    progress_.coinPoint -= kHintPrice;
    progress_.hintarr.set_paid(lev_, hint_box_frame_);
    save_purchase();
    update_counters();
    hintfuncomman();
}

void Main::hintfuncomman() {
    auto panel = find_clip("hintboxpanel");
    if (!panel) return;
    panel->x = 389;
    panel->y = 230;
    int keep = mycheckpanel;
    bool found = hintcheckfun();
    mycheckpanel = keep;
    if (!found) panel->y = -1000;
    if (auto c = panel->child("close_bt")) {
        c->hand_cursor = true;
        press(c, "hintclose", [this] {
            if (auto p = find("hintboxpanel")) p->y = -1000;
        });
    }
}

void Main::walkthrough_Func() {
    if (auto p = find("optionPanel")) p->visible = false;
    // A level whose video page is not configured has no walkthrough to sell.
    if (lev_ < 1 || lev_ > kLevels || settings_.walkthroughs[static_cast<std::size_t>(lev_)].empty()) {
        platform::log_info("links: no address for the walkthrough video of level " + std::to_string(lev_) +
                           "; nothing sold");
        return;
    }
    Updatefun();
    auto box = find("walkpanel");
    if (!box) return;
    box->visible = true;
    if (auto c = box->child("close_bt")) {
        c->hand_cursor = true;
        press(c, "walkpanelclose_btfun1", [this] {
            if (auto b = find("walkpanel")) b->visible = false;
        });
    }
    if (!progress_.Walkthrough[static_cast<std::size_t>(std::clamp(lev_, 1, kLevels))]) {
        set_box("walkpanel", progress_.coinPoint >= kWalkthroughPrice, [this] { btnok_btfun1(); },
                [this] {
                    if (auto b = find("walkpanel")) b->visible = false;
                    purchaseEarn();
                });
    } else {
        box->visible = false;
        walkfuncomman();
    }
}

void Main::btnok_btfun1() {
    auto i = static_cast<std::size_t>(std::clamp(lev_, 1, kLevels));
    if (progress_.Walkthrough[i] || progress_.coinPoint < kWalkthroughPrice) return;
    if (auto b = find("walkpanel")) b->visible = false;
    if (refused_unsaved("the walkthrough video")) return;
    progress_.coinPoint -= kWalkthroughPrice;
    progress_.Walkthrough[i] = true;
    save_purchase();
    update_counters();
    walkfuncomman();
}

void Main::walkfuncomman() {
    if (lev_ < 1 || lev_ > kLevels) return;
    open_address(settings_.walkthroughs[static_cast<std::size_t>(lev_)],
                 "walkthrough video of level " + std::to_string(lev_));
}

}  // namespace shell
