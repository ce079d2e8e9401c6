// Main: the coin counters, the offers panel, the daily spin and the
// rewarded video.
#include "platform/log.h"
#include "shell/main_clip.h"

namespace shell {

void Main::update_counters() {
    std::string coins = std::to_string(progress_.coinPoint);
    std::string s = screen();
    if (s == "level") set_text("totmc.totalcoins", coins);
    set_text("purchasepanel.totalcoins", coins);
    if (s == "game") {
        set_text("optionbt.mc.totmc.totalcoins", coins);
        set_text("hintbox.totalcoins", coins);
        set_text("walkpanel.totalcoins", coins);
    }
}

void Main::Updatefun() {
    update_counters();
    storeobject();
}

void Main::purchaseEarn() {
    checkMyAllOffer();
    set_text("purchasepanel.totalcoins", std::to_string(progress_.coinPoint));
    auto p = find("purchasepanel");
    if (!p) return;
    p->visible = true;
    if (auto c = p->child("close_bt")) {
        c->hand_cursor = true;
        press(c, "close_btfun", [this] { close_btfun(); });
    }
    for (int n : {1, 3, 4, 10, 11}) {
        auto t = p->child("mc" + std::to_string(n));
        if (!t) continue;
        t->hand_cursor = true;
        press(t, "purchase_fun", [this, n] { purchase_fun(n); });
    }
}

void Main::close_btfun() {
    if (auto p = find("purchasepanel")) p->visible = false;
    if (screen() == "level") readdfun();
}

void Main::purchase_fun(int tile) {
    if (tile != 1) return;
    if (gift_available()) {
        if (refused_unsaved("the daily spin")) return;
        doGiftBoxAction();
        return;
    }
    auto notice = find("purchasepanel.giftnotget");
    if (!notice) return;
    notice->visible = true;
    if (auto c = notice->child("close_bt")) {
        c->hand_cursor = true;
        press(c, "close_btfun1", [this] { close_btfun1(); });
    }
}

void Main::close_btfun1() {
    auto notice = find("purchasepanel.giftnotget");
    if (!notice) return;
    notice->visible = false;
    unhook(notice->child("close_bt"), "close_btfun1");
}

void Main::checkMyAllOffer() {
    std::string s = screen();
    if (s != "game" && s != "level") return;
    if (auto t = find_clip("purchasepanel.mc1")) t->goto_and_stop(gift_available() ? 1 : 2);
    const std::pair<const char*, bool> tiles[] = {{"mc3", progress_.isFacebookAvaiable},
                                                  {"mc4", progress_.isFacebookAvaiable1},
                                                  {"mc10", progress_.isTwitterAvaiable},
                                                  {"mc11", progress_.commanShare}};
    for (const auto& [name, flag] : tiles)
        if (auto t = find_clip(std::string("purchasepanel.") + name)) t->goto_and_stop(flag ? 2 : 1);
}

void Main::doGiftBoxAction() {
    auto p = find("spinPanel");
    if (!p) return;
    // The gift tile shows beside the spin panel: tapped again while the wheel
    // turns, it must not make the panel closable or the wheel pressable.
    if (auto w = find_clip("spinPanel.spinbt"); w && w->playing() && p->visible) return;
    p->visible = true;
    auto close = p->child("close_bt");
    auto wheel = p->child("spinbt");
    if (close) close->hand_cursor = true;
    if (wheel) wheel->hand_cursor = true;
    press(close, "spinclose_btfun1", [this] { spinclose_btfun1(); });
    press(wheel, "spinOpen", [this] { spinOpen(); });
}

void Main::spinclose_btfun1() {
    if (auto p = find("spinPanel")) p->visible = false;
}

void Main::spinOpen() {
    // One spin a day: the gift tile may have hooked the wheel again while it
    // turned, but once today's spin has paid the wheel no longer turns.
    if (!gift_available()) return;
    auto wheel = find_clip("spinPanel.spinbt");
    if (!wheel) return;
    wheel->goto_and_play(2);
    // While it turns the panel cannot be closed and the wheel not pressed again.
    unhook(find("spinPanel.close_bt"), "spinclose_btfun1");
    unhook(wheel->self(), "spinOpen");
}

void Main::endspin() {
    progress_.giftDay = today_;
    progress_.earn(kSpinPay);
    // The spin day and the coins it paid go out together.
    save_purchase();
    update_counters();
    checkMyAllOffer();
    press(find("spinPanel.close_bt"), "spinclose_btfun1", [this] { spinclose_btfun1(); });
}

// --- rewarded video ---

void Main::check_reward() {
    if (auto d = find("reward_coin")) {
        d->visible = true;
        d->x = 400;
        d->y = 250;
    }
}

void Main::no_reward_fun1() {
    if (auto d = find("reward_coin")) {
        d->visible = false;
        d->x = 400;
        d->y = -250;
    }
}

void Main::rewardedVideo_load() {
    if (refused_unsaved("the rewarded video")) {
        no_reward_fun1();
        return;
    }
    if (!svc_.ads->supported() || !svc_.ads->supports_rewarded()) {
        platform::log_info("ads: rewarded videos are not supported here");
        return;
    }
    if (settings_.rewarded_unit.empty()) {
        platform::log_info("ads: no rewarded video ad unit; rewarded videos are off");
        return;
    }
    no_reward_fun1();
    auto ad = svc_.ads->create_rewarded();
    if (!ad) {
        platform::log_info("ads: no rewarded video could be created");
        return;
    }
    _rewardedVideoAd = ad;
    // Each request keeps its own ad alive until it has answered.
    ad->load(
        settings_.rewarded_unit,
        guard([this, ad] {
            if (!ad->loaded()) return;
            ad->show([] {}, [ad] {},
                     guard([this](const std::string& type, int amount) {
                         platform::log_info("ads: reward " + type + " " + std::to_string(amount));
                         progress_.earn(kRewardPay);
                         Updatefun();
                     }));
        }),
        guard([](platform::ServiceError e) {
            platform::log_info("ads: rewarded video failed, code " + std::to_string(e.code));
        }));
}

}  // namespace shell
