// Main: the main page and the level select with its pages, tiles and costs.
#include <array>
#include <string>

#include "platform/log.h"
#include "platform/tween.h"
#include "shell/main_clip.h"
#include "shell/screen_layout.h"

namespace shell {

using platform::DisplayPtr;

namespace {
constexpr double kPageWidth = 1000;
constexpr std::int64_t kSlideMs = 500;

// The tiles "S1".."S30" of the level strip, index = level: for each number the
// first child of the strip with that name, as a look-up by name would find it
// (null when there is none or it is not a clip). One pass over the strip
// instead of a search per tile.
using Tiles = std::array<platform::Clip*, kLevels + 1>;

Tiles tiles_of(const DisplayPtr& strip) {
    Tiles tiles{};
    if (!strip) return tiles;
    std::array<bool, kLevels + 1> taken{};
    for (const auto& c : strip->children()) {
        const std::string& name = c->name;
        // "S" and a number 1..30 spelled without a leading zero.
        if (name.size() < 2 || name.size() > 3 || name[0] != 'S' || name[1] < '1' || name[1] > '9') continue;
        int n = name[1] - '0';
        if (name.size() == 3) {
            if (name[2] < '0' || name[2] > '9') continue;
            n = n * 10 + (name[2] - '0');
        }
        auto i = static_cast<std::size_t>(n);
        if (n > kLevels || taken[i]) continue;
        taken[i] = true;
        tiles[i] = c->as_clip();
    }
    return tiles;
}

platform::Clip* tile_of(const DisplayPtr& strip, int n) {
    if (!strip || n < 1 || n > kLevels) return nullptr;
    return tiles_of(strip)[static_cast<std::size_t>(n)];
}
}  // namespace

void Main::main_page_entry() {
    stop();
    sound_.stop_all();
    if (auto b = find("play_btnm")) {
        b->hand_cursor = true;
        press(b, "play_btnfunm", [this] { play_btnfunm(); });
    }
    if (auto b = find("more_btn")) {
        b->hand_cursor = true;
        click(b, "pdwClick", [this] { pdwClick(); });
    }
}

void Main::play_btnfunm() {
    goto_and_stop("level");
    ad_play();
}

void Main::pdwClick() { open_address(settings_.developer_page, "developer page"); }

void Main::level_select_entry() {
    stop();
    sound_.stop_all();
    progress_.levelopen[21] = true;
    storeobject1();
    const Tiles tiles = tiles_of(find("comm1.commonlevel1"));
    for (int n = 1; n <= kLevels; ++n) {
        auto tile = tiles[static_cast<std::size_t>(n)];
        if (!tile || tile->current_frame() != 1) continue;
        if (auto d = tile->child("txt1"))
            if (auto t = d->as_text()) t->text = "Coin-" + std::to_string(level_cost(n));
    }
    if (auto p = find("prevlevel")) {
        p->visible = false;
        p->hand_cursor = true;
        press(p, "prevFun", [this] { prevFun(); });
    }
    sch_.delay(0, guard([this] { delayslow(); }), &scope_);
    if (auto p = find("nextlevel")) {
        p->visible = true;
        p->hand_cursor = true;
        press(p, "nextlevelFun", [this] { nextlevelFun(); });
    }
    sch_.delay(0, guard([this] { delay1(); }), &scope_);
    set_text("totmc.totalcoins", std::to_string(progress_.coinPoint));
    if (auto e = find("earn_bt")) {
        e->visible = true;
        e->hand_cursor = true;
        press(e, "earn_btfun", [this] { purchaseEarn(); });
    }
}

void Main::delayslow() {
    if (screen() != "level") return;
    auto strip = find("comm1.commonlevel1");
    auto prev = find("prevlevel"), next = find("nextlevel");
    if (!strip || !prev || !next) return;
    int page = (std::clamp(lev_, 1, kLevels) - 1) / 6;
    strip->x = -page * kPageWidth;
    prev->visible = page > 0;
    next->visible = page < 4;
}

void Main::delay1() {
    if (screen() != "level") return;
    if (auto p = find("purchasepanel")) p->visible = false;
    readdfun();
}

void Main::readdfun() {
    set_text("totmc.totalcoins", std::to_string(progress_.coinPoint));
    // The tiles' own children change below, the strip's do not.
    const Tiles tiles = tiles_of(find("comm1.commonlevel1"));
    for (int n = 1; n <= kLevels; ++n) {
        auto tile = tiles[static_cast<std::size_t>(n)];
        if (!tile) continue;
        auto self = tile->self();
        if (progress_.levelopen[static_cast<std::size_t>(n)]) tile->goto_and_stop(2);
        bool installed = cfg_.levels && cfg_.levels->has_level(n);
        if (installed) {
            // The level's own name and house, as its file gives them.
            LevelCard card = cfg_.levels->card(n);
            if (auto t = self->child("title"))
                if (auto f = t->as_text()) f->text = card.name;
            if (auto h = self->child("house"); h && !card.picture.empty()) h->look.art = card.picture;
            if (auto h = self->child("house")) h->alpha = tile->current_frame() == 1 ? 0.55 : 1.0;
        }
        // Marks of our own, added by code so they stay over both looks. Every
        // level ships with the game, so a missing movie is a damaged install:
        // said once in the log, and the tile cannot be entered.
        if (!installed && !self->child("missing")) {
            platform::log_error("level select: the movie of level " + std::to_string(n) +
                                " is missing from the game's movies folder; its tile cannot be entered");
            auto m = layout::text("missing", 0, 120, 190, 24, "Not available", 16, 0x8A1C1C);
            self->add_child(m);
            // In place of what a tap would do.
            for (const char* line : {"lock", "txt1", "play"})
                if (auto d = self->child(line)) d->visible = false;
            tile->alpha = 0.6;
        }
        if (progress_.levelCompletedPoints[static_cast<std::size_t>(n)] && !self->child("done")) {
            auto d = layout::box("done", 148, 36, 34, 34, 0xFFD54F, platform::Shape::ellipse);
            d->look.glyph = "v";
            d->look.caption_colour = 0x1A1A1A;
            d->mouse_enabled = false;
            self->add_child(d);
        }
        tile->hand_cursor = installed;
        click(self, "continuefun", [this, n] { continuefun(n); });
    }
    storeobject();
}

void Main::prevFun() {
    auto strip = find("comm1.commonlevel1");
    auto prev = find("prevlevel"), next = find("nextlevel");
    if (!strip || !prev || !next) return;
    double x = strip->x;
    for (int page = 1; page <= 4; ++page) {
        if (x == -page * kPageWidth) {
            prev->visible = page - 1 > 0;
            next->visible = true;
            platform::TweenSpec t;
            t.to = {{platform::Prop::x, -(page - 1) * kPageWidth}};
            t.duration_ms = kSlideMs;
            sch_.tweens().start(strip, t, &scope_);
            return;
        }
    }
}

void Main::nextlevelFun() {
    auto strip = find("comm1.commonlevel1");
    auto prev = find("prevlevel"), next = find("nextlevel");
    if (!strip || !prev || !next) return;
    double x = strip->x;
    for (int page = 0; page <= 3; ++page) {
        if (x == -page * kPageWidth) {
            prev->visible = true;
            next->visible = page + 1 < 4;
            platform::TweenSpec t;
            t.to = {{platform::Prop::x, -(page + 1) * kPageWidth}};
            t.duration_ms = kSlideMs;
            sch_.tweens().start(strip, t, &scope_);
            return;
        }
    }
}

void Main::continuefun(int n) {
    if (n < 1 || n > kLevels) return;
    if (!cfg_.levels || !cfg_.levels->has_level(n)) {
        platform::log_info("level select: level " + std::to_string(n) + " is not available: its movie is missing");
        return;
    }
    lev_ = n;
    auto tile = tile_of(find("comm1.commonlevel1"), n);
    bool open = tile && tile->current_frame() == 2;
    int cost = level_cost(n);
    if (open) {
        paid_on_entry_ = 0;
        goto_and_stop("game");
    } else if (progress_.coinPoint >= cost) {
        if (cost > 0 && refused_unsaved("level " + std::to_string(n))) return;
        earnBalance();
        set_text("totmc.totalcoins", std::to_string(progress_.coinPoint));
        progress_.levelopen[static_cast<std::size_t>(n)] = true;
        // The coins and the level they bought go out together.
        save_purchase();
        paid_on_entry_ = cost;
        goto_and_stop("game");
    } else {
        purchaseEarn();
    }
}

void Main::earnBalance() {
    int cost = level_cost(lev_);
    if (progress_.coinPoint < cost) return;
    progress_.coinPoint -= cost;
    progress_.mycoinvar = 1;
}

}  // namespace shell
