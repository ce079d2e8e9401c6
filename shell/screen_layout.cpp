#include "shell/screen_layout.h"

#include <string_view>

#include "platform/dialog_look.h"
#include "shell/saved_progress.h"

namespace shell::layout {

using platform::Clip;
using platform::ClipPtr;
using platform::DisplayObject;
using platform::DisplayPtr;
using platform::Shape;
using platform::TextField;

namespace {
constexpr std::uint32_t kNight = 0x14213D;
constexpr std::uint32_t kPanel = 0x2B3F5C;
constexpr std::uint32_t kAmber = 0xF2B33D;
constexpr std::uint32_t kGreen = 0x4CAF50;
constexpr std::uint32_t kGrey = 0x8A8A8A;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kInk = 0x1A1A1A;
namespace dl = platform::dialog_look;
// The house of a level whose file names none.
constexpr std::string_view kDefaultHouse = "fluent/house";
constexpr std::uint32_t kCardInk = dl::kInk;
constexpr std::uint32_t kCardTitle = dl::kTitleInk;
constexpr std::uint32_t kCardNumber = dl::kNumberInk;

DisplayPtr close_button(double x, double y) { return button("close_bt", x, y, 44, 44, "X", 0xD9534F, 20); }

// A dialog centred at (cx, cy) where it shows: its veil over the whole
// stage and its card w by h, both moving with it.
DisplayPtr dialog(const std::string& name, double cx, double cy, double w, double h) {
    auto d = std::make_shared<DisplayObject>(name);
    d->x = cx;
    d->y = cy;
    dl::make_dialog(*d, {-w / 2, -h / 2, w, h}, {-cx, -cy, 800, 480});
    return d;
}
}  // namespace

DisplayPtr box(const std::string& name, double x, double y, double w, double h, std::uint32_t fill, Shape shape) {
    auto b = std::make_shared<DisplayObject>(name);
    b->x = x;
    b->y = y;
    b->own_rect = {0, 0, w, h};
    b->look.shape = shape;
    b->look.fill = fill;
    b->look.line = 0x0E1626;
    b->look.line_width = shape == Shape::none ? 0 : 2;
    return b;
}

DisplayPtr centred_box(const std::string& name, double cx, double cy, double w, double h, std::uint32_t fill) {
    auto b = box(name, cx, cy, w, h, fill, Shape::round_rect);
    b->own_rect = {-w / 2, -h / 2, w, h};
    return b;
}

std::shared_ptr<TextField> text(const std::string& name, double x, double y, double w, double h, const std::string& s,
                                double size, std::uint32_t colour, TextField::Align align) {
    auto t = std::make_shared<TextField>(name);
    t->x = x;
    t->y = y;
    t->own_rect = {0, 0, w, h};
    t->text = s;
    t->font_size = size;
    t->colour = colour;
    t->align = align;
    // Titles and headings are set in the display face.
    t->bold = size >= 22;
    t->mouse_enabled = false;
    return t;
}

DisplayPtr button(const std::string& name, double x, double y, double w, double h, const std::string& caption,
                  std::uint32_t fill, double caption_size) {
    auto b = box(name, x, y, w, h, fill, Shape::round_rect);
    platform::Look face = b->look;
    face.caption = caption;
    face.caption_size = caption_size;
    face.caption_colour = kInk;
    dl::make_raised(*b, face);
    return b;
}

// A picture of the scenes, x, y, w, h its box on the stage.
DisplayPtr picture(const std::string& name, const std::string& art, double x, double y, double w, double h,
                   platform::Stand stand = platform::Stand::none) {
    auto p = box(name, x, y, w, h, 0x6B5A48, Shape::none);
    p->look.art = art;
    p->look.stand = stand;
    p->mouse_enabled = false;
    return p;
}

// A screen-wide room to stand the scene in: wall, floor from floor_y down,
// the skirting between them and a light from above.
DisplayPtr room(const std::string& name, std::uint32_t wall, std::uint32_t floor, std::uint32_t skirting,
                double floor_y, double light) {
    auto b = box(name, 0, 0, 800, 480, wall, Shape::backdrop);
    b->look.floor = floor;
    b->look.skirting = skirting;
    b->look.floor_y = floor_y;
    b->look.light = light;
    b->look.line_width = 0;
    b->mouse_enabled = false;
    return b;
}

// --- frame 1 ---

ClipPtr splash() {
    // 111 frames at 30 per second: 3.7 s, then its last frame hands over.
    // A house at night, seen from its garden: the game's promise.
    auto c = std::make_shared<Clip>("splash", 111);
    c->own_rect = {0, 0, 800, 480};
    c->look.shape = Shape::backdrop;
    c->look.fill = 0x22375E;      // night sky
    c->look.floor = 0x2F5A36;     // lawn
    c->look.skirting = 0x24462A;
    c->look.floor_y = 404;
    c->look.light = 0.35;
    c->add_span({1, 111, [] { return picture("moon", "fluent/crescent-moon", 668, 28, 64, 64); }});
    c->add_span({1, 111, [] { return picture("star1", "fluent/glowing-star", 84, 44, 30, 30); }});
    c->add_span({1, 111, [] { return picture("star2", "fluent/glowing-star", 600, 150, 22, 22); }});
    c->add_span({1, 111, [] { return picture("tree1", "fluent/evergreen-tree", 96, 236, 140, 170, platform::Stand::floor); }});
    c->add_span({1, 111, [] { return picture("tree2", "fluent/deciduous-tree", 572, 250, 140, 156, platform::Stand::floor); }});
    c->add_span({1, 111, [] { return picture("house", "fluent/house-with-garden", 262, 180, 276, 226, platform::Stand::floor); }});
    // Title high up: a network notice (middle) or a consent form may stand
    // over the splash, and it stays readable above them.
    c->add_span({1, 111, [] { return text("title", 0, 56, 800, 70, "Room Escape", 54, kAmber); }});
    c->add_span({1, 111, [] { return text("subtitle", 0, 136, 800, 30, "Thirty rooms. Find the way out.", 22); }});
    // A bar on the lawn that fills as the splash plays: one step every 11 frames.
    c->add_span({1, 111, [] { return box("track", 244, 434, 312, 26, 0x1B2B1E, Shape::round_rect); }});
    for (int k = 0; k < 10; ++k) {
        int first = 1 + k * 11;
        c->add_span({first, 111, [k] { return box("step" + std::to_string(k + 1), 250 + k * 30, 440, 26, 14, kAmber); }});
    }
    return c;
}

// --- main page ---

DisplayPtr main_background() {
    // A room of the game with its way out: wall, floor, a door, a window.
    auto b = room("mainBg", 0x8A7560, 0x4B3626, 0x2A1D14, 352, 0.4);
    put(b, picture("door", "fluent/door", 46, 132, 180, 226, platform::Stand::floor));
    put(b, picture("window", "fluent/window", 584, 120, 150, 124, platform::Stand::wall));
    // The name on a board hung on the wall.
    auto sign = box("sign", 196, 34, 408, 130, 0x4A3526, Shape::round_rect);
    sign->look.line = 0x2A1D14;
    sign->look.line_width = 3;
    sign->mouse_enabled = false;
    put(b, sign);
    put(b, text("title", 0, 46, 800, 70, "Room Escape", 54, kAmber));
    put(b, text("subtitle", 0, 121, 800, 30, "Thirty rooms to escape from", 22));
    return b;
}

DisplayPtr play_button() { return button("play_btnm", 280, 190, 240, 80, "Play", kAmber, 32); }

DisplayPtr more_button() { return button("more_btn", 280, 300, 240, 56, "Our games in the store", 0x9BC3E6, 18); }

DisplayPtr more_games_opener() { return button("moreGamesOpener", 280, 372, 240, 56, "More games", 0x9BC3E6, 18); }

// The page's plant: a thing in the room to tap that does nothing, not a
// button that seems broken.
DisplayPtr idle_button() {
    auto b = picture("idleBtn", "fluent/potted-plant", 612, 262, 92, 96, platform::Stand::floor);
    b->mouse_enabled = true;
    return b;
}

DisplayPtr more_games_panel() {
    auto p = dialog("moregamespanel", 400, 240, 560, 340);
    p->visible = false;
    put(p, text("title", -280, -160, 560, 40, "More games", 28, kCardTitle));
    const char* names[] = {"Escape Rooms 2", "Escape Rooms 3", "Escape Rooms 4"};
    for (int i = 0; i < 3; ++i) {
        auto t = button("product" + std::to_string(i + 1), -250 + i * 170, -80, 160, 180, names[i], 0x9BC3E6, 17);
        t->look.glyph = std::to_string(i + 2);
        put(p, t);
    }
    put(p, text("note", -280, 115, 560, 30, "Each opens its page in the store.", 16, kCardInk));
    put(p, close_button(226, -164));
    return p;
}

// --- level select ---

DisplayPtr level_background() {
    // A wall the houses hang on as framed cards.
    auto b = room("levelBg", 0x3E5474, 0x2A3A52, 0x1C283A, 412, 0.35);
    put(b, text("title", 10, 12, 220, 36, "Choose a level", 24, kAmber, TextField::Align::left));
    return b;
}

DisplayPtr level_strip_holder() {
    auto holder = std::make_shared<DisplayObject>("comm1");
    holder->mask = platform::Rect{60, 60, 680, 360};
    auto strip = std::make_shared<DisplayObject>("commonlevel1");
    holder->add_child(strip);
    // Every tile rests on either look: one script and one pair of looks for
    // all of them (the looks are shared until a tile's own are written to).
    auto rest = std::make_shared<const platform::FrameScript>([](Clip& c) { c.stop(); });
    platform::FrameLooks looks;
    // A card like the dialogs': cream when open, grey while locked.
    platform::Look& locked = looks[1];
    locked.shape = Shape::round_rect;
    locked.fill = 0xA9A49A;
    locked.line = 0x4A4540;
    locked.line_width = 3;
    platform::Look& open = looks[2];
    open = looks[1];
    open.fill = dl::kCard;
    open.line = dl::kCardRim;
    for (int n = 1; n <= kLevels; ++n) {
        int page = (n - 1) / 6, idx = (n - 1) % 6, col = idx % 3, row = idx / 3;
        auto tile = std::make_shared<Clip>("S" + std::to_string(n), 2);
        tile->x = page * 1000 + 90 + col * 215;
        tile->y = 80 + row * 170;
        tile->own_rect = {0, 0, 190, 150};
        tile->frame_looks = looks;
        tile->mouse_children = false;
        tile->set_script(1, rest);
        tile->set_script(2, rest);
        // Its number, a picture of its house, its name and what a tap does.
        tile->add_span({1, 2, [n] { return text("name", 0, 3, 190, 28, "Level " + std::to_string(n), 22, kCardTitle); }});
        tile->add_span({1, 2, [] { return picture("house", std::string(kDefaultHouse), 60, 31, 70, 62); }});
        tile->add_span({1, 2, [] { return text("title", 4, 94, 182, 24, "", 16, kCardInk); }});
        tile->add_span({1, 1, [] { return text("lock", 4, 120, 92, 24, "Locked", 15, kCardInk); }});
        tile->add_span({1, 1, [] { return text("txt1", 94, 120, 92, 24, "", 15, 0x6B3A00); }});
        tile->add_span({2, 2, [] { return text("play", 0, 120, 190, 24, "Play", 16, 0x2E6B1F); }});
        strip->add_child(tile);
    }
    return holder;
}

DisplayPtr page_arrow(bool next) {
    auto a = box(next ? "nextlevel" : "prevlevel", next ? 744 : 6, 205, 50, 70, kAmber,
                 next ? Shape::arrow_right : Shape::arrow_left);
    return a;
}

DisplayPtr coin_counter(double x, double y, double w, double h) {
    auto c = box("totmc", x, y, w, h, 0x3B2F0B, Shape::round_rect);
    double d = h - 12;
    auto coin = box("coin", 6, 6, d, d, kAmber, Shape::ellipse);
    coin->look.caption = "c";
    coin->look.caption_size = 14;
    put(c, coin);
    // The whole counter's height, so the digits' line fits below its top.
    put(c, text("totalcoins", d + 12, 2, w - d - 18, h - 4, "0", 22, kAmber, TextField::Align::left));
    c->mouse_children = false;
    return c;
}

// The level select's coin row stands below the tiles: the top right is the banner's.
DisplayPtr earn_button() { return button("earn_bt", 560, 424, 150, 40, "Get coins", kAmber, 18); }

DisplayPtr reward_button() {
    auto holder = std::make_shared<DisplayObject>("rewardmc");
    put(holder, button("reward_btn", 302, 424, 195, 40, "Video: +10 coins", 0x9BC3E6, 17));
    return holder;
}

// --- game screen ---

DisplayPtr level_container() { return std::make_shared<DisplayObject>("mc"); }

DisplayPtr loader_anim() {
    auto l = box("LoaderAnim", 0, 0, 800, 480, kNight);
    put(l, text("text", 0, 210, 800, 60, "Loading...", 36, kAmber));
    return l;
}

DisplayPtr ingame_bar() {
    // Sits in the level's top strip right of its clock, and ends left of the
    // banner's place at the top right (the level's own buttons stand below it).
    auto bar = std::make_shared<DisplayObject>("optionbt");
    bar->x = 228;
    bar->y = 4;
    put(bar, button("hint_mc", 0, 0, 60, 32, "Hint", 0x9BC3E6, 17));
    // The bar's own press target: no face of its own to draw.
    put(bar, box("opt", 0, 0, 0, 0, kAmber, Shape::none));
    auto inner = std::make_shared<DisplayObject>("mc");
    inner->x = 66;
    put(inner, button("Menu_bt", 0, 0, 64, 32, "Menu", kAmber, 17));
    put(inner, coin_counter(70, 0, 110, 32));
    put(bar, inner);
    return bar;
}

DisplayPtr walkthrough_button() { return button("walkBtn", 112, 4, 110, 32, "Video help", 0x9BC3E6, 16); }

DisplayPtr options_panel(const std::string& credits) {
    auto p = dialog("optionPanel", 400, 252, 420, 392);  // below the banner at the top right
    p->visible = false;
    put(p, text("title", -170, -190, 340, 40, "Options", 28, kCardTitle));
    put(p, button("mute_mc", -130, -142, 260, 50, "Sound", 0x9BC3E6));
    put(p, button("levelSelect", -130, -84, 260, 50, "Level select", kAmber));
    put(p, button("menubt", -130, -26, 260, 50, "Main page", kAmber));
    put(p, button("closebt", -130, 32, 260, 50, "Back to the level", 0xCCCCCC));
    put(p, text("credits", -196, 94, 392, 96, credits, 12, kCardInk));
    return p;
}

ClipPtr hint_panel(const HintBook& hints) {
    auto p = std::make_shared<Clip>("hintboxpanel", kLevels);
    p->x = 389;
    p->y = -1000;
    p->own_rect = {-260, -150, 520, 300};
    // The panel and its pictures rest on every frame: one script for all.
    auto rest = std::make_shared<const platform::FrameScript>([](Clip& c) { c.stop(); });
    for (int n = 1; n <= kLevels; ++n) p->set_script(n, rest);
    // Its veil and card come first: where it shows, the veil covers the stage.
    p->add_span({1, kLevels, [] { return dl::make_veil({-389, -230, 800, 480}); }});
    p->add_span({1, kLevels, [] { return dl::make_card({-260, -150, 520, 300}); }});
    p->add_span({1, kLevels, [] { return text("title", -260, -140, 520, 36, "Hint", 26, kCardTitle); }});
    for (int n = 1; n <= kLevels; ++n) {
        p->add_span({n, n, [hints, n, rest] {
                         // One frame per picture, labelled with its room; the picture is the frame's look.
                         const auto& list = hints[static_cast<std::size_t>(n)];
                         int frames = std::max<int>(1, static_cast<int>(list.size()));
                         auto ss = std::make_shared<Clip>("ss", frames);
                         ss->own_rect = {-240, -90, 480, 200};
                         for (int f = 1; f <= frames; ++f) {
                             ss->set_script(f, rest);
                             platform::Look l;
                             l.shape = Shape::rect;
                             l.fill = 0xFFFFFF;
                             l.line = 0xC9B27A;
                             l.line_width = 1;
                             l.caption_size = 20;
                             if (f <= static_cast<int>(list.size())) {
                                 ss->set_label(f, list[static_cast<std::size_t>(f - 1)].room);
                                 l.caption = list[static_cast<std::size_t>(f - 1)].text;
                             }
                             ss->frame_looks[f] = l;
                         }
                         ss->mouse_enabled = false;
                         return ss;
                     }});
    }
    p->add_span({1, kLevels, [] { return close_button(210, -146); }});
    return p;
}

DisplayPtr confirm_box(const std::string& name, const std::string& title, const std::string& pay_caption) {
    auto b = dialog(name, 400, 230, 420, 260);
    b->visible = false;
    put(b, text("title", -210, -120, 420, 40, title, 24, kCardTitle));
    put(b, text("label", -210, -60, 250, 36, "Your coins:", 20, kCardInk, TextField::Align::right));
    put(b, text("totalcoins", 50, -60, 150, 36, "0", 24, kCardNumber, TextField::Align::left));
    auto opt = std::make_shared<Clip>("opt", 2);
    opt->set_script(1, [](Clip& c) { c.stop(); });
    opt->set_script(2, [](Clip& c) { c.stop(); });
    opt->add_span({1, 1, [pay_caption] { return button("btnok", -130, 10, 260, 56, pay_caption, kGreen, 20); }});
    opt->add_span({2, 2, [] { return text("short", -210, -20, 420, 30, "Not enough coins.", 18, 0xA01818); }});
    opt->add_span({2, 2, [] { return button("btnearn", -130, 20, 260, 56, "Get coins", kAmber, 20); }});
    put(b, opt);
    put(b, close_button(160, -126));
    return b;
}

// --- offers ---

DisplayPtr offers_panel() {
    auto p = dialog("purchasepanel", 400, 250, 620, 310);
    p->visible = false;
    put(p, text("title", -310, -147, 620, 40, "Get coins", 28, kCardTitle));
    put(p, text("label", -310, -105, 330, 32, "Your coins:", 20, kCardInk, TextField::Align::right));
    put(p, text("totalcoins", 30, -105, 200, 32, "0", 24, kCardNumber, TextField::Align::left));
    auto gift = std::make_shared<Clip>("mc1", 2);
    gift->x = -280;
    gift->y = -65;
    gift->own_rect = {0, 0, 560, 90};
    platform::Look take;
    take.shape = Shape::round_rect;
    take.fill = kAmber;
    take.line = 0x0E1626;
    take.line_width = 2;
    take.caption = "Daily spin: +10 coins";
    take.caption_size = 22;
    platform::Look taken = take;
    taken.fill = kGrey;
    taken.caption = "Spin taken today";
    gift->frame_looks[1] = take;
    gift->frame_looks[2] = taken;
    gift->set_script(1, [](Clip& c) { c.stop(); });
    gift->set_script(2, [](Clip& c) { c.stop(); });
    put(p, gift);
    const char* tiles[] = {"mc3", "mc4", "mc10", "mc11"};
    for (int i = 0; i < 4; ++i) {
        auto t = std::make_shared<Clip>(tiles[i], 2);
        t->x = -280 + i * 142;
        t->y = 40;
        t->own_rect = {0, 0, 132, 70};
        platform::Look a;
        a.shape = Shape::round_rect;
        a.fill = 0x55657A;
        a.line = 0x0E1626;
        a.line_width = 1;
        a.caption = "Share";
        a.caption_size = 16;
        a.caption_colour = 0xDDDDDD;
        platform::Look b = a;
        b.caption = "Shared";
        t->frame_looks[1] = a;
        t->frame_looks[2] = b;
        t->set_script(1, [](Clip& c) { c.stop(); });
        t->set_script(2, [](Clip& c) { c.stop(); });
        put(p, t);
    }
    put(p, close_button(256, -149));
    // A note on the offers' card: it has the card's look, raised over it.
    auto notice = centred_box("giftnotget", 0, 20, 460, 180, dl::kCard);
    notice->look.line = dl::kCardRim;
    notice->look.line_width = 3;
    notice->visible = false;
    put(notice, text("text", -230, -60, 460, 36, "Today's gift is taken.", 24, kCardTitle));
    put(notice, text("text2", -230, -20, 460, 30, "Come back on another day!", 20, kCardInk));
    put(notice, close_button(176, -86));
    put(p, notice);
    return p;
}

DisplayPtr spin_panel() {
    auto p = dialog("spinPanel", 400, 240, 420, 340);
    p->visible = false;
    put(p, text("title", -210, -160, 420, 40, "Daily spin", 28, kCardTitle));
    auto wheel = std::make_shared<Clip>("spinbt", 11);
    wheel->own_rect = {-100, -100, 200, 200};
    wheel->y = 20;
    const char* marks[] = {"10", "|", "/", "-", "\\", "|", "/", "-", "\\", "|", "+10"};
    for (int f = 1; f <= 11; ++f) {
        platform::Look l;
        l.shape = Shape::ellipse;
        l.fill = f == 1 ? kAmber : (f % 2 ? 0xE8A33A : 0xF6C66B);
        l.line = 0x0E1626;
        l.line_width = 3;
        l.glyph = marks[f - 1];
        l.caption = f == 1 ? "Tap to spin" : "";
        l.caption_size = 18;
        wheel->frame_looks[f] = l;
    }
    wheel->mouse_children = false;
    wheel->set_script(1, [](Clip& c) { c.stop(); });
    wheel->set_script(11, [](Clip& c) { c.stop(); });
    put(p, wheel);
    put(p, close_button(166, -166));
    return p;
}

DisplayPtr reward_dialog() {
    // Built where it shows (its veil over the stage), then put away above it.
    auto d = dialog("reward_coin", 400, 250, 440, 230);
    d->y = -250;
    d->visible = false;
    put(d, text("dial76", -220, -90, 440, 60, "Watch a video for 10 coins?", 24, kCardInk));
    put(d, button("reward_yes", -190, 10, 170, 60, "Yes", kGreen, 24));
    put(d, button("reward_no", 20, 10, 170, 60, "No", 0xCCCCCC, 24));
    return d;
}

// --- every screen ---

DisplayPtr ad_loading_panel() {
    auto p = std::make_shared<DisplayObject>("ad_load");
    p->x = 150;
    p->y = 150;
    dl::make_dialog(*p, {0, 0, 500, 180}, {-150, -150, 800, 480});
    p->visible = false;
    p->mouse_enabled = false;
    put(p, text("text", 0, 70, 500, 40, "Loading an ad...", 26, kCardInk));
    return p;
}

DisplayPtr save_notice(double x, double y, const std::string& line1, const std::string& line2) {
    auto n = box("savenotice", x, y, 240, 44, 0x7A1F1F, Shape::round_rect);
    n->visible = false;
    n->mouse_enabled = false;
    n->mouse_children = false;
    put(n, text("text", 0, 3, 240, 19, line1, 14, kWhite));
    put(n, text("text2", 0, 22, 240, 19, line2, 14, kWhite));
    return n;
}

DisplayPtr network_notice() {
    // Between the splash's subtitle and its progress bar. On a desktop there
    // may be no network at all: its last line says how to play without one.
    auto n = box("netcheck", 90, 180, 620, 160, 0x7A1F1F, Shape::round_rect);
    n->visible = false;
    n->mouse_enabled = false;
    put(n, text("text", 0, 12, 620, 40, "No network connection", 28, kWhite));
    put(n, text("text2", 20, 56, 580, 30, "This game needs an internet connection.", 20, kWhite));
    put(n, text("text3", 20, 88, 580, 30, "It goes on by itself when the connection is back.", 18, kWhite));
    put(n, text("text4", 10, 124, 600, 26, "To play offline, set reachability_address: \"\" in ~/.config/escape/settings.yaml",
                 14, 0xFFE6A8));
    return n;
}

DisplayPtr exit_dialog() {
    auto d = dialog("gamesClose_mc", 400, 216, 440, 230);
    d->y = 1200;
    put(d, text("text", -220, -90, 440, 50, "Leave the game?", 30, kCardTitle));
    put(d, button("yes_btn", -190, 10, 170, 60, "Yes", 0xD9534F, 24));
    put(d, button("no_btn", 20, 10, 170, 60, "No", kGreen, 24));
    return d;
}

}  // namespace shell::layout
