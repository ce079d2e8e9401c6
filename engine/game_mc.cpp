/*
 * Runs a level as one clip whose timeline holds the title, the instructions, the setup frame, the
 * room views, the score and the end; every move between them is a jump to a frame whose script
 * prepares what stands there. The constructor lays down labels, scripts and spans, then
 * setup_frame clears the play state and queues Main, which attaches listeners and timers, ahead of
 * the jump to p1. A picked item goes through taken_fun, inv_fun and inv_fun1 into the bar, and
 * from there through press_fun to reles_fun or leave_fun. These share inv_, slots_ and the pair
 * temp_mc_ and draged_, which must change together. gover_fun takes the play state down again
 * before the score is shown.
 */
#include "engine/game_mc.h"

#include <algorithm>
#include <cmath>

#include "engine/level_movie.h"
#include "engine/reward_run.h"
#include "platform/dialog_look.h"
#include "platform/log.h"
#include "platform/stage.h"
#include "platform/tween.h"

namespace engine {

using platform::Clip;
using platform::DisplayObject;
using platform::DisplayPtr;
using platform::Event;
using platform::EventType;
using platform::Look;
using platform::Point;
using platform::Rect;
using platform::Shape;

namespace {

Look shape_look(Shape shape, std::uint32_t fill, std::uint32_t line = 0x202020, double line_width = 0) {
    Look l;
    l.shape = shape;
    l.fill = fill;
    l.line = line;
    l.line_width = line_width;
    return l;
}

// Engine controls are placed by their top-left corner (x, y are that corner).
template <class T>
std::shared_ptr<T> make_at(const std::string& name, Rect r, Look look = {}) {
    // The registration point is the top-left corner here, unlike the clips of ClipTemplate, which
    // are registered at their centre. So own_rect starts at 0, 0 and x and y can be compared
    // directly with the edges of other controls, as the walkthrough's scrolling does.
    auto o = std::make_shared<T>(name);
    o->x = r.x;
    o->y = r.y;
    o->own_rect = {0, 0, r.w, r.h};
    o->look = look;
    return o;
}

// The clip is stopped at once, so a button that is given more frames afterwards, as mute is, stays
// on its frame until something moves it.
std::shared_ptr<Clip> button(const std::string& name, Rect r, const std::string& caption, std::uint32_t fill,
                             const std::string& symbol = "") {
    Look l = shape_look(Shape::round_rect, fill, 0x101010, 2);
    l.caption = caption;
    l.caption_size = 16;
    l.caption_colour = 0xFFFFFF;
    l.symbol = symbol;
    auto b = make_at<Clip>(name, r, l);
    b->hand_cursor = true;
    b->stop();
    return b;
}

// Text takes no mouse input, so a line laid over a panel or a control does not catch the press
// meant for what is under it. It is centred unless the caller changes the alignment afterwards.
std::shared_ptr<platform::TextField> text(const std::string& name, Rect r, const std::string& s, double size,
                                          std::uint32_t colour, bool bold = false) {
    auto t = make_at<platform::TextField>(name, r);
    t->text = s;
    t->font_size = size;
    t->colour = colour;
    t->bold = bold;
    t->align = platform::TextField::Align::centre;
    t->mouse_enabled = false;
    return t;
}

std::shared_ptr<Clip> backdrop(const std::string& name, Rect r, std::uint32_t fill) {
    auto b = make_at<Clip>(name, r, shape_look(Shape::rect, fill));
    b->mouse_enabled = false;
    b->stop();
    return b;
}

// A level's own screens (title, how to play, score) stand in its house: the
// first hub's backdrop, its floor line kept at the same part of the height;
// a level whose hub has no backdrop keeps the screen's plain colour.
Look house_look(const LevelData& d, std::uint32_t plain) {
    // Only the first clip of the first hub is asked. No hubs, an unknown room, an empty or null
    // first clip, or a look of another shape all end in the plain colour.
    if (!d.hubs.empty())
        if (const Room* r = d.room(d.hubs.front()); r && !r->clips.empty() && r->clips.front() &&
                                                    r->clips.front()->look.shape == Shape::backdrop) {
            Look l = r->clips.front()->look;
            // Room views are 360 high and these screens 480, so a floor line at 270 moves to 360,
            // three quarters of the way down in both. A negative floor_y is left as it is.
            if (l.floor_y >= 0) l.floor_y *= 480.0 / 360.0;
            return l;
        }
    return shape_look(Shape::rect, plain);
}

std::shared_ptr<Clip> house_backdrop(const std::string& name, const Look& look) {
    auto b = make_at<Clip>(name, {0, 0, 800, 480}, look);
    b->mouse_enabled = false;
    b->stop();
    return b;
}

// What the screens say stands on a board (dark wood) or a card (cream), so it
// reads over any house's wall.
std::shared_ptr<Clip> plate(const std::string& name, Rect r, bool card) {
    Look l = shape_look(Shape::round_rect, card ? platform::dialog_look::kCard : 0x4A3526,
                        card ? platform::dialog_look::kCardRim : 0x2A1D14, 3);
    auto p = make_at<Clip>(name, r, l);
    p->mouse_enabled = false;
    p->stop();
    return p;
}

// The screens' buttons: raised, with their caption in the display face.
std::shared_ptr<Clip> screen_button(const std::string& name, Rect r, const std::string& caption, std::uint32_t fill,
                                    const std::string& symbol) {
    auto b = button(name, r, caption, fill, symbol);
    Look face = b->look;
    face.caption_size = 18;
    platform::dialog_look::make_raised(*b, face);
    return b;
}

// Pads to at least two digits and never cuts: 7 gives "07" and 125 gives "125", so a clock past 99
// minutes simply grows wider.
std::string two_digits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

const platform::GlowFilter kScrollGlow{0xFFFFFF, 1, 7, 7, 3, 1, false};

// The panel is 700 wide and placed by its left edge, so at -700 its right edge touches the stage's
// left edge and nothing of it shows. It is built here and slide_walk_out brings it back here; a
// change of the panel's width has to change this too.
constexpr double kWalkClosedX = -700;

}  // namespace

// Walks up from the clip itself through its parents to the first GameMc. A clip that hangs under
// none, for instance one already taken out of the tree, gives null, so callers must test the
// result. The const is cast away because callers use the result to change the game.
GameOps* reach_main(const DisplayObject& clip) {
    for (const DisplayObject* o = &clip; o; o = o->parent()) {
        if (auto* g = dynamic_cast<const GameMc*>(o)) return const_cast<GameMc*>(g);
    }
    return nullptr;
}

GameMc::GameMc(const LevelData& data, LevelContext& ctx, StoreOpener* opener, std::string store_address)
    : Clip("gameMc", kFrameEnd), data_(data), ctx_(ctx), opener_(opener), store_address_(std::move(store_address)) {
    build_timeline();
}

GameMc::~GameMc() = default;

// Looks among the direct children only. A missing child and a child that is no clip, such as a
// text field, both come back as null, so callers need a single test.
Clip* GameMc::find_clip(const std::string& name) const {
    auto c = child(name);
    return c ? c->as_clip() : nullptr;
}

// The found strip is kept weakly together with the tree generation it was found in; any change of
// the tree makes the next call look again. When there is no strip the search is repeated on each
// call. The pointer returned is not owning, so use it at once rather than keep it across a delay.
Clip* GameMc::strip() const {
    // Asked every frame; the bar and its strip come and go with the tree.
    if (auto s = strip_found_.lock(); s && strip_generation_ == tree_generation()) return s->as_clip();
    auto bar = child("invMc");
    auto s = bar ? bar->child("mc") : nullptr;
    strip_found_ = s;
    strip_generation_ = tree_generation();
    return s ? s->as_clip() : nullptr;
}

// Slots are positions in the strip's own coordinates, not on the stage. An item without a slot
// gives 0, 0, so this cannot tell whether the item is in the bar.
Point GameMc::slot_of(const DisplayObject* item) const {
    auto it = slots_.find(item);
    return it == slots_.end() ? Point{} : it->second;
}

// True once nothing in the bar is still on its way: no gap is closing, nothing is held, the strip
// is within half a pixel of its scroll target, and each item in inv_ hangs in the strip with no
// tween running. The half pixel matters because eve_fun approaches the target in ever smaller
// steps.
bool GameMc::bar_settled() const {
    Clip* s = strip();
    if (!s || gaps_closing_ > 0 || draged_) return false;
    if (std::abs(s->x - kStripX - strip_vx_) > 0.5) return false;
    for (const auto& it : inv_)
        if (it->parent() != s || ctx_.scheduler.tweens().running(it.get())) return false;
    return true;
}

// ---------------------------------------------------------------- timeline

void GameMc::build_timeline() {
    set_label(kFrameStart, "start");
    set_label(kFrameInst, "inst");
    set_label(kFrameInit, "init");
    // Room labels follow the frame number: p1 is frame 17 and p36 is frame 52, the same range that
    // gets room_script below. Changing one of these ranges means changing the other, and the span
    // of the play controls with them.
    for (int n = 1; n <= 36; ++n) set_label(16 + n, "p" + std::to_string(n));
    set_label(kFrameGover, "gover");
    set_label(kFrameEnd, "end");

    set_script(kFrameStart, [this](Clip&) {
        stop();
        auto w = weak_from_this();
        // The delayed call uses this, so it first checks through a weak pointer that the clip
        // still exists; the level may have been dropped in the meantime. The other delays in this
        // class are guarded in the same way.
        ctx_.delay(1, [this, w] {
            if (w.lock()) startBgFun();
        });
    });
    set_script(kFrameInst, [this](Clip&) {
        stop();
        auto w = weak_from_this();
        ctx_.delay(1, [this, w] {
            if (w.lock()) instBgFun();
        });
    });
    set_script(kFrameInit, [this](Clip&) { setup_frame(); });
    // Each room frame gets the script whether or not the level has a room there; room_script looks
    // the room up when the frame is entered and handles a frame without one.
    for (int f = 17; f <= 52; ++f) set_script(f, [this, f](Clip&) { room_script(f); });
    set_script(kFrameGover, [this](Clip&) {
        stop();
        ctx_.sound.stop_all();
        auto w = weak_from_this();
        ctx_.delay(1, [this, w] {
            if (w.lock()) goverBgFun();
        });
    });
    set_script(kFrameEnd, [this](Clip&) { stop(); });

    build_title_children();
    build_inst_children();
    build_room_spans();
    build_play_children();
    build_gover_children();
}

// The builders run when their frames are entered, after this method has returned, so they hold a
// copy of the look and a pointer to data_, never a reference to a local. Backdrop, board and text
// are added from back to front.
void GameMc::build_title_children() {
    const LevelData* d = &data_;
    const Look house = house_look(data_, 0x1e2a3a);
    add_span({1, 6, [house] { return house_backdrop("titleBg", house); }});
    add_span({1, 6, [] { return plate("titleBoard", {80, 70, 640, 150}, false); }});
    add_span({1, 6, [d] { return text("titleTxt", {100, 90, 600, 70}, d->title, 44, 0xF2E6C8, true); }});
    add_span({1, 6, [] { return text("subtitleTxt", {100, 170, 600, 30}, "A room escape", 18, 0xE0D4B8); }});
    add_span({1, 6, [] { return screen_button("playbtn", {320, 250, 160, 60}, "Play", 0x3a7a3a, "play"); }});
    add_span({1, 6, [] { return screen_button("moregames", {320, 340, 160, 44}, "More games", 0x3a4a7a, "more"); }});
}

void GameMc::build_inst_children() {
    const LevelData* d = &data_;
    const Look house = house_look(data_, 0x22303f);
    add_span({7, 12, [house] { return house_backdrop("instBg", house); }});
    add_span({7, 12, [] { return plate("instCard", {60, 30, 680, 334}, true); }});
    add_span({7, 12, [] { return text("instTitle", {100, 40, 600, 40}, "How to play", 28, platform::dialog_look::kTitleInk, true); }});
    add_span({7, 12, [d] {
        // How every level plays comes first and once; the level's own lines
        // follow. One text, so wrapped lines never run into the next.
        std::string all =
            "Tap the arrows to turn around; tap things to look closer.\n"
            "Tap an item to put it in the bar below.\n"
            "Drag an item from the bar onto the place where it fits.\n"
            "A lock you leave starts again from its first setting.\n"
            "A lock whose lamp is dark has no power yet: look around first.";
        if (!d->instructions.empty()) all += "\n";
        for (const auto& l : d->instructions) all += "\n" + l;
        auto t = text("instText", {80, 96, 640, 260}, all, 17, platform::dialog_look::kInk);
        t->align = platform::TextField::Align::left;
        return t;
    }});
    add_span({7, 12, [] { return screen_button("nextbtn", {320, 374, 160, 56}, "Next", 0x3a7a3a, "arrow_right"); }});
}

void GameMc::build_room_spans() {
    // The pending rooms are counted first so that the reserve covers them all. The builders below
    // keep pointers to elements of pending_rooms_, and if the vector had to grow while it is
    // filled, the pointers handed out earlier would dangle.
    std::size_t pending = 0;
    for (const auto& [label, room] : data_.rooms) pending += room.pending ? 1 : 0;
    pending_rooms_.reserve(pending);
    for (const auto& [label, room] : data_.rooms) {
        if (!room.pending) {
            // A room whose clips are already read needs no lazy step: each clip gets a span of
            // exactly one frame, so it is there only while its room is shown.
            for (const auto& tmpl : room.clips)
                add_span(ClipTemplate::span_of(tmpl, room.frame, room.frame));
            continue;
        }
        // The room's clips are read when it is first built; the list they are
        // read into stays put, so its spans look it up only once. Each span's
        // builder holds two words, small enough to need no heap of its own.
        PendingRoom* at = &pending_rooms_.emplace_back(PendingRoom{&data_, &room});
        // The spans must be laid down before the clips are read, so their number is the clips
        // known so far plus the pending count.
        for (std::size_t i = 0; i < room.clips.size() + room.pending; ++i) {
            add_span({room.frame, room.frame, [at, i]() -> platform::DisplayPtr {
                          // Whichever of the room's builders runs first has the clips read and
                          // stores the list; the room's other builders find it set. A list that
                          // turns out shorter than the number of spans, or one with a null entry,
                          // just gives no clip for that span.
                          if (!at->list) at->list = &at->data->clips_of(*at->room);
                          const auto& list = *at->list;
                          return i < list.size() && list[i] ? list[i]->build({0, 0}) : nullptr;
                      }});
        }
    }
}

// These controls stand from the setup frame through the last room frame, so they survive each
// change of room. That is what lets Init and Main attach their listeners once per game, and what
// keeps the collected items in the strip while the player walks about.
void GameMc::build_play_children() {
    const int a = kFrameInit, b = 52;
    add_span({a, b, [] { return backdrop("topBar", {0, 0, 800, 40}, 0x161616); }});
    add_span({a, b, [] { return text("time_txt", {10, 6, 100, 28}, "00:00", 20, 0xFFFFFF, true); }});
    // The level's own buttons stand in a column at the right edge, below the
    // place a banner takes at the top right and above the right arrow.
    add_span({a, b, [] { return button("walkthrough", {748, 56, 48, 38}, "", 0x6a5a2a, "walkthrough"); }});
    add_span({a, b, [] {
        // Frame 1 is the sound-on symbol and frame 2 the sound-off one. Init, mute_fun and
        // pause_fun choose between them with goto_and_stop, so the order of the two frames must
        // stay.
        auto m = button("mute", {748, 100, 48, 38}, "", 0x404040, "sound_on");
        m->set_total_frames(2);
        Look off = m->look;
        off.symbol = "sound_off";
        m->frame_looks[1] = m->look;
        m->frame_looks[2] = off;
        return m;
    }});
    add_span({a, b, [] { return button("pauseBtn", {748, 144, 48, 38}, "", 0x404040, "pause"); }});
    add_span({a, b, [] {
        auto l = button("left_btn", {0, 190, 56, 60}, "", 0xD8C890);
        l->look.shape = Shape::arrow_left;
        return l;
    }});
    add_span({a, b, [] {
        auto r = button("right_btn", {744, 190, 56, 60}, "", 0xD8C890);
        r->look.shape = Shape::arrow_right;
        return r;
    }});
    add_span({a, b, [] { return button("back_btn", {350, 352, 100, 42}, "Back", 0x704030, "back"); }});
    add_span({a, b, [] {
        // Shares its rectangle with back_btn, so only one of them may show. It starts hidden,
        // room_script shows it in item views, where the back button is off, and close_fun hides it
        // again.
        auto c = button("closebtn", {350, 352, 100, 42}, "Close", 0x703030, "close");
        c->visible = false;
        return c;
    }});
    add_span({a, b, [] {
        auto bar = make_at<Clip>("invMc", {0, 400, 800, 80}, shape_look(Shape::rect, 0x2a2018, 0x6a5030, 2));
        bar->stop();
        auto lb = button("Lbtn", {8, 15, 50, 50}, "", 0xC0A060);
        lb->look.shape = Shape::arrow_left;
        auto rb = button("Rbtn", {742, 15, 50, 50}, "", 0xC0A060);
        rb->look.shape = Shape::arrow_right;
        // kStripX is the strip's place when it is not scrolled; elsewhere the scroll offset is the
        // strip's x minus kStripX.
        auto strip = std::make_shared<Clip>("mc");
        strip->x = kStripX;
        strip->y = kStripY;
        strip->stop();
        auto base = std::make_shared<Clip>("base");  // the strip's own first child, never an item
        base->stop();
        base->mouse_enabled = false;
        strip->add_child(base);
        strip->mask = Rect{kSlot0 - 45, -40, 600, 80};
        // The six slot frames stay put on the bar while the strip scrolls past them.
        auto frames = std::make_shared<Clip>("slots");
        frames->stop();
        frames->mouse_enabled = false;
        frames->mouse_children = false;
        // The frames belong to the bar while the items belong to the strip, so kStripX and kStripY
        // are added here to the slot positions. The 30 taken off is half of a 60-wide frame, which
        // puts its centre where an item in that slot has its registration point.
        for (int i = 0; i < 6; ++i) {
            auto slot = make_at<Clip>("slot" + std::to_string(i),
                                      {kStripX + kSlot0 + kSlotPitch * i - 30, kStripY - 30, 60, 60},
                                      shape_look(Shape::round_rect, 0x3a3028, 0x5a4838, 1));
            slot->stop();
            frames->add_child(slot);
        }
        bar->add_child(frames);
        bar->add_child(strip);
        bar->add_child(lb);
        bar->add_child(rb);
        return bar;
    }});
    add_span({a, b, [] {
        // Covers the whole stage, so while it is visible it lies over the room and the controls,
        // with its own Resume button on top. It only shows the pause; the clock and the music go
        // by the kPause variable.
        auto p = make_at<Clip>("pauseMc", {0, 0, 800, 480}, shape_look(Shape::rect, 0x000000));
        p->alpha = 0.85;
        p->stop();
        p->visible = false;
        p->add_child(text("pausedTxt", {200, 150, 400, 60}, "Paused", 40, 0xFFFFFF, true));
        p->add_child(button("btn", {320, 250, 160, 56}, "Resume", 0x3a7a3a, "play"));
        return p;
    }});
    const LevelData* d = &data_;
    add_span({a, b, [d] {
        auto w = make_at<Clip>("walk", {kWalkClosedX, 0, 700, 480}, shape_look(Shape::rect, 0xEDE3CC, 0x6a5030, 3));
        w->stop();
        auto content = std::make_shared<Clip>("content");
        content->stop();
        content->x = 20;
        content->y = 60;
        double y = 0;
        auto heading = text("heading", {0, 0, 620, 30}, "Walkthrough", 22, 0x3a2a10, true);
        content->add_child(heading);
        y = 40;
        int i = 0;
        for (const auto& line : d->walkthrough) {
            auto t = text("step" + std::to_string(++i), {0, y, 620, 26}, line, 16, 0x201810);
            t->align = platform::TextField::Align::left;
            content->add_child(t);
            y += 30;
        }
        // Never shorter than the window, so a short text leaves nothing to scroll. Five lines end
        // at y = 190 and would need 210, which becomes 360, the window's height; twenty lines end
        // at 640 and give 660, which leaves 300 to scroll.
        content->own_rect = {0, 0, 620, std::max(y + 20, 360.0)};
        // Has no look of its own: it only marks the rectangle through which the content shows. The
        // content's mask and the scroll range are both measured from it.
        auto window = make_at<Clip>("window", {20, 60, 620, 360});
        window->stop();
        window->mouse_enabled = false;
        // The track's height is the travel of the thumb's top edge, not the length the thumb
        // covers. The top runs from 60 to 390, and with the thumb's 30 its lower edge ends at 420,
        // level with the bottom of the window.
        auto track = make_at<Clip>("track", {660, 60, 20, 330}, shape_look(Shape::rect, 0xC8B896));
        track->stop();
        track->mouse_enabled = false;
        auto thumb = make_at<Clip>("thumb", {650, 60, 40, 30}, shape_look(Shape::round_rect, 0x6a5030));
        thumb->own_rect = {0, 0, 40, 30};
        thumb->stop();
        // Bottom right: the top strip is the app bar's and the banner's.
        auto close = button("closeBtn", {560, 430, 120, 38}, "Close", 0x703030, "close");
        w->add_child(window);
        w->add_child(content);
        w->add_child(track);
        w->add_child(thumb);
        w->add_child(close);
        // The window masks the content; the mask sits in the content's own coordinates.
        content->mask = Rect{window->x - content->x, window->y - content->y, 620, 360};
        // Bottom left, beside Close: the top strip is the app bar's.
        auto title = text("walkTitle", {20, 432, 400, 36}, d->name, 20, 0x3a2a10, true);
        title->align = platform::TextField::Align::left;
        w->add_child(title);
        return w;
    }});
}

void GameMc::build_gover_children() {
    const LevelData* d = &data_;
    const int a = kFrameGover, b = 72;
    const Look house = house_look(data_, 0x1a2a1e);
    add_span({a, b, [house] { return house_backdrop("goverBg", house); }});
    add_span({a, b, [] { return plate("goverCard", {90, 44, 620, 200}, true); }});
    add_span({a, b, [] { return text("goverTxt", {100, 60, 600, 60}, "You escaped!", 40, platform::dialog_look::kTitleInk, true); }});
    add_span({a, b, [] { return text("scoreLbl", {250, 140, 300, 30}, "Score", 20, platform::dialog_look::kInk); }});
    add_span({a, b, [] { return text("score_txt", {250, 170, 300, 56}, "", 40, platform::dialog_look::kNumberInk, true); }});
    add_span({a, b, [] { return screen_button("playAgain", {190, 270, 190, 60}, "Play again", 0x3a4a7a, "play"); }});
    add_span({a, b, [] { return screen_button("continueBtn", {420, 270, 190, 60}, "Continue", 0x3a7a3a, "check"); }});
    // Present only for levels with store_link; goverBgFun tests the same flag before it looks for
    // the button. The title screen has a button of the same name on other frames, so the two never
    // stand together.
    if (d->store_link)
        add_span({a, b, [] { return screen_button("moregames", {320, 360, 160, 44}, "More games", 0x3a4a7a, "more"); }});
    add_span({kFrameEnd, kFrameEnd, [house] { return house_backdrop("endBg", house); }});
    add_span({kFrameEnd, kFrameEnd, [] { return plate("endCard", {90, 184, 620, 92}, true); }});
    add_span({kFrameEnd, kFrameEnd, [] { return text("endTxt", {100, 200, 600, 60}, "Level complete", 36, platform::dialog_look::kTitleInk, true); }});
}

// ---------------------------------------------------------------- fixed screens

void GameMc::startBgFun() {
    if (auto p = find("playbtn"))
        p->add_listener(EventType::press, "goto_play", [this](Event&) {
            playSound("button");
            if (auto b = find("playbtn")) b->remove_listener(EventType::press, "goto_play");
            goto_and_stop("inst");
        });
    if (auto m = find("moregames"))
        m->add_listener(EventType::press, "goto_links", [this](Event&) {
            if (opener_) opener_->open(store_address_);
        });
}

void GameMc::instBgFun() {
    if (auto n = find("nextbtn"))
        n->add_listener(EventType::press, "goto_nexts", [this](Event&) {
            playSound("button");
            if (auto b = find("nextbtn")) b->remove_listener(EventType::press, "goto_nexts");
            goto_and_stop("init");
        });
}

void GameMc::goverBgFun() {
    if (auto s = find("score_txt"); s && s->as_text())
        s->as_text()->text = std::to_string(static_cast<long long>(ctx_.var.number(Var::kGameScore)));
    if (auto p = find("playAgain"))
        p->add_listener(EventType::press, "goto_again", [this](Event&) {
            playSound("button");
            if (auto b = find("playAgain")) b->remove_listener(EventType::press, "goto_again");
            // Reset before the jump back to the title. add_list_fun hides an item whose "_taken"
            // flag is set, so flags carried into the next game would leave its rooms without
            // items.
            ctx_.var.resetVar();
            goto_and_stop("start");
        });
    if (auto c = find("continueBtn"))
        c->add_listener(EventType::press, "goto_end", [this](Event&) {
            playSound("button");
            if (auto b = find("continueBtn")) b->remove_listener(EventType::press, "goto_end");
            goto_and_stop(kFrameEnd);
        });
    if (data_.store_link)
        if (auto m = find("moregames"))
            m->add_listener(EventType::press, "goto_links", [this](Event&) {
                if (opener_) opener_->open(store_address_);
            });
}

// Entered once per game, also after Play again, so whatever play changes has to be put back here,
// not in the constructor. The bar's list and slots are emptied together, because a slot without
// its item would later be read by address.
void GameMc::setup_frame() {
    stop();
    time_count_ = 0;
    sound_status_ = 1;
    if (auto w = find("walkthrough"))
        w->add_listener(EventType::click, "walkFunc", [this](Event&) { walkFunc(); });
    wire_walk_panel();
    speed_ = 0;
    moved_ = false;
    draged_ = false;
    game_end_ = false;
    temp_mc_ = nullptr;
    cur_mc_ = nullptr;
    inv_.clear();
    slots_.clear();
    strip_vx_ = 0;
    in_play_ = true;
    // A new number for each game lets arm_level_end tell a delay of this game from one left over
    // from the game before.
    ++game_number_;
    auto w = weak_from_this();
    // The wiring is queued ahead of the jump to p1, because the first room's view expects the bar,
    // the clock and the buttons to be in working order.
    ctx_.delay(1, [this, w] {
        if (w.lock()) Main();
    });
    ctx_.delay(1, [this, w] {
        if (w.lock()) goto_and_stop("p1");
    });
}

void GameMc::Main() {
    Init();
    if (auto s = strip()) {
        s->x = kStripX;
        strip_vx_ = 0;
        update_strip_mask();
    }
    auto bar = find("invMc");
    for (const char* nm : {"Lbtn", "Rbtn"}) {
        auto btn = bar ? bar->child(nm) : nullptr;
        if (!btn) continue;
        // Moving the strip left brings later slots into the window, so the left button lowers the
        // scroll target and the right one raises it. Rolling over only sets speed_ and moved_;
        // eve_fun does the scrolling on each frame until the pointer rolls out. The raw pointer is
        // good as long as the listener can fire, since the listener sits on that very button.
        double dir = std::string(nm) == "Lbtn" ? -1 : 1;
        btn->hand_cursor = true;
        DisplayObject* raw = btn.get();
        btn->add_listener(EventType::roll_over, "over_fun", [this, raw, dir](Event&) {
            if (game_end_ || moved_) return;
            raw->filters = {kScrollGlow};
            speed_ = 10 * dir;
            moved_ = true;
        });
        btn->add_listener(EventType::roll_out, "out_fun", [this, raw](Event&) {
            if (game_end_ || !moved_) return;
            raw->filters.clear();
            moved_ = false;
        });
    }
    // The stage and the scheduler are shared, so the clip's address is put into the keys to keep
    // them apart from those of another GameMc. removeAllFun builds the same text again to take the
    // handlers off, so the two must stay alike.
    std::string tag = "#" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    drop_key_ = "reles_fun" + tag;
    // Taken off the stage with the level, as the listeners added under the scope are.
    ctx_.stage.remove_listener_on_end(ctx_.scope, EventType::release, drop_key_);
    ctx_.stage.add_listener(EventType::stage_leave, "leave_fun" + tag, [this](Event&) { leave_fun(); }, &ctx_.scope);
    ctx_.scheduler.add_frame_handler("eve_fun" + tag, [this] { eve_fun(); }, &ctx_.scope);
}

void GameMc::Init() {
    if (auto p = find("pauseMc")) p->visible = false;
    if (auto* m = find_clip("mute")) {
        if (sound_status_ == 1) {
            start_music();
            m->goto_and_stop(1);
        } else {
            m->goto_and_stop(2);
        }
    }
    // The handle is kept because gover_fun cancels the clock with it. Without that, the next
    // game's Init would add a second interval and the time would count twice as fast.
    timer_int_ = ctx_.scheduler.interval(1000, [this] { timer_fun(); }, &ctx_.scope);
    if (auto r = find("right_btn")) r->add_listener(EventType::click, "goto_right_fun", [this](Event&) { goto_right_fun(); });
    if (auto l = find("left_btn")) l->add_listener(EventType::click, "goto_left_fun", [this](Event&) { goto_left_fun(); });
    if (auto bk = find("back_btn")) bk->add_listener(EventType::click, "goto_back_fun", [this](Event&) { goto_back_fun(); });
    if (auto m = find("mute")) m->add_listener(EventType::press, "mute_fun", [this](Event&) { mute_fun(); });
    if (auto p = find("pauseBtn")) p->add_listener(EventType::click, "pause_fun", [this](Event&) { pause_fun(); });
    // The Resume button on the panel calls the same pause_fun as the pause button, which toggles,
    // so either of them undoes the other.
    if (auto p = find("pauseMc"))
        if (auto b = p->child("btn")) b->add_listener(EventType::click, "pause_fun", [this](Event&) { pause_fun(); });
}

// ---------------------------------------------------------------- navigation

void GameMc::room_script(int frame) {
    stop();
    const Room* room = nullptr;
    for (const auto& [label, r] : data_.rooms)
        if (r.frame == frame) room = &r;
    auto show = [this](const char* nm, bool on) {
        if (auto o = find(nm)) o->visible = on;
    };
    if (!room) {
        // Unused room labels behave as close-ups; the last one shows no back button.
        show("left_btn", false);
        show("right_btn", false);
        show("back_btn", frame != 51);
        return;
    }
    // Arrows follow the hub's place in data_.hubs: of p1, p2 and p3, the first shows only right,
    // the second both and the third only left. A hub missing from the list shows neither. The
    // room's own left and right, when given, override this in either direction, but they change
    // only what shows; the target still comes from the list.
    bool left = false, right = false, back = false;
    const auto& hubs = data_.hubs;
    auto pos = std::find(hubs.begin(), hubs.end(), room->label);
    switch (room->type) {
        case RoomType::hub:
            left = pos != hubs.end() && pos != hubs.begin();
            right = pos != hubs.end() && pos + 1 != hubs.end();
            break;
        case RoomType::subhub: back = true; break;
        case RoomType::closeup: back = true; break;
        case RoomType::item_view:
        case RoomType::final: break;
    }
    if (room->left) left = *room->left;
    if (room->right) right = *room->right;
    show("left_btn", left);
    show("right_btn", right);
    show("back_btn", back);
    // A view the level ends in (close: none) shows no close button.
    bool closable = true;
    for (const auto& iv : data_.item_views)
        if (iv.view == room->label && iv.close == CloseKind::none) closable = false;
    if (room->type == RoomType::item_view && closable) {
        if (auto c = find("closebtn")) {
            c->visible = true;
            c->add_listener(EventType::click, "close_fun", [this](Event&) { close_fun(); });
        }
    }
    // Names with no object in this view are skipped. The listener takes itself off on the first
    // click and is attached again when the view is next entered. It reads its own captured label
    // after removing itself, so it relies on a listener staying alive until its dispatch has
    // ended.
    for (const auto& hs : room->hotspots) {
        auto obj = find(hs.name);
        if (!obj) continue;
        std::string key = hs.name + "fun";
        std::string to = hs.to;
        DisplayObject* raw = obj.get();
        obj->hand_cursor = true;
        obj->add_listener(EventType::click, key, [this, raw, key, to](Event&) {
            raw->remove_listener(EventType::click, key);
            goto_view(to);
        });
    }
    // Set before the exit door is looked at, so a door whose condition names this visit already
    // opens on the first entry.
    if (!room->visited.empty()) ctx_.var.set(room->visited);
    if (room->exit_door) {
        const auto& d = *room->exit_door;
        if (gate_holds(d.when, ctx_.var))
            if (auto* door = find_clip(d.clip)) {
                if (!d.from_label.empty()) door->goto_and_play(d.from_label);
                else door->goto_and_play(d.from_frame);
            }
    }
}

// A label that room_frame does not know is ignored and the player stays where he is, so hotspots,
// arrows and back targets need no check of their own.
void GameMc::goto_view(const std::string& label) {
    if (!room_frame(label)) return;
    goto_and_stop(label);
}

// The neighbour is looked up from the current label, so from a view that is not a hub, or from the
// last hub, nothing happens; the row of hubs does not wrap round.
void GameMc::goto_right_fun() {
    const auto& h = data_.hubs;
    auto it = std::find(h.begin(), h.end(), current_label());
    if (it == h.end() || it + 1 == h.end()) return;
    goto_view(*(it + 1));
}

void GameMc::goto_left_fun() {
    const auto& h = data_.hubs;
    auto it = std::find(h.begin(), h.end(), current_label());
    if (it == h.end() || it == h.begin()) return;
    goto_view(*(it - 1));
}

void GameMc::goto_back_fun() {
    const Room* r = data_.room(current_label());
    if (!r || r->back.empty()) return;
    goto_view(r->back);
}

void GameMc::goto_hub(const std::string& label) { goto_view(label); }

void GameMc::hide_arrow(const std::string& arrow_name) {
    if (auto a = find(arrow_name)) a->visible = false;
}

// Counterpart of open_item_view, which hid the item, kept it in zom_mc_ and stored the frame to
// return to. What happens to the item depends on the view: it shows again in the bar, is used up,
// or, for the box, may fly into the bar. This must come before the jump back, because the box is
// looked up in the view still on screen.
void GameMc::close_fun() {
    playSound("button");
    std::string label = current_label();
    if (data_.box && data_.box->view == label) {
        Var& v = ctx_.var;
        auto fly_box = [this, &v] {
            // The box in the bar is taken: a box still lying in a room (the view
            // opened by a member first) hides there instead of giving a second one.
            if (v.has_flag("boxmc_taken")) v.set("boxmc_taken");
            if (auto box = find_path("board6.boxmc")) inv_fun(box);
        };
        // Until seen1 is set, each closing sends the box into the bar. The first closing after
        // that does so once more and marks it with boxmcTaken; from then on the view was opened
        // from the bar's own box, which only has to be made visible again.
        if (!v.get("seen1")) {
            fly_box();
        } else if (!v.get("boxmcTaken")) {
            v.set("boxmcTaken");
            fly_box();
        } else if (zom_mc_) {
            zom_mc_->visible = true;
        }
    } else {
        for (const auto& iv : data_.item_views) {
            if (iv.view != label) continue;
            if (iv.close == CloseKind::reshow) {
                if (zom_mc_) zom_mc_->visible = true;
            } else if (iv.close == CloseKind::consume_when_taken) {
                // The item is used up only if its reward was really taken. Closing the view
                // without taking it gives the item back, so it can be opened again later.
                if (ctx_.var.get(iv.reward + "_taken")) {
                    if (zom_mc_) remove_inv_item(zom_mc_->name);
                } else if (zom_mc_) {
                    zom_mc_->visible = true;
                }
            }
            break;
        }
    }
    if (auto c = find("closebtn")) c->visible = false;
    // The frame was stored by open_item_view before it left the room. A value outside 1 to
    // total_frames() causes no jump.
    int back = static_cast<int>(ctx_.var.number(Var::kCframe));
    if (back >= 1 && back <= total_frames()) goto_and_stop(back);
}

// ---------------------------------------------------------------- inventory

void GameMc::add_list_fun(const DisplayPtr& item) {
    if (!item) return;
    if (ctx_.var.get(item->name + "_taken")) {
        item->visible = false;
        return;
    }
    item->hand_cursor = true;
    std::weak_ptr<DisplayObject> w = item;
    item->add_listener(EventType::press, "taken_fun", [this, w](Event&) {
        if (auto it = w.lock()) taken_fun(it);
    });
}

void GameMc::taken_fun(const DisplayPtr& item) {
    playSound("click");
    auto self = weak_from_this();
    ctx_.delay(50, [this, self] {
        if (self.lock()) playSound("collect");
    });
    std::string flag = item->name + "_taken";
    // The flag makes sure that an item enters the bar only once, even if two presses arrive. The
    // press listener goes as well, since in the bar a press has to mean press_fun instead.
    if (!ctx_.var.get(flag)) {
        item->remove_listener(EventType::press, "taken_fun");
        ctx_.var.set(flag);
        inv_fun(item);
    }
}

void GameMc::inv_fun(const DisplayPtr& item) {
    Clip* s = strip();
    if (!item || !s) return;
    // The mouse stays off for the whole flight, so no second item can be picked while the slots
    // are shifting. inv_fun1 turns it on again; any new way out after this line would have to do
    // that too.
    mouse_disable_fun();
    s->x = kStripX;
    strip_vx_ = 0;
    update_strip_mask();
    // Measured after the strip has been set back to its unscrolled place; taken earlier, the
    // target would be off by the scroll offset. It is turned into this clip's coordinates once the
    // item hangs here.
    Point end = s->local_to_global({kSlot0, 0});
    // A new item takes slot 0, so every item already held moves one pitch to the right. One that
    // is not in the strip just now only has its slot updated, and return_to_strip then puts it in
    // the right place.
    for (const auto& it : inv_) {
        slots_[it.get()].x += kSlotPitch;
        if (it->parent() == s) {
            platform::TweenSpec t;
            t.to = {{platform::Prop::x, slots_[it.get()].x}};
            t.duration_ms = 300;
            ctx_.tween(it, t);
        }
    }
    item->reparent(self(), true);
    Point to = global_to_local(end);
    platform::TweenSpec fly;
    fly.to = {{platform::Prop::x, to.x}, {platform::Prop::y, to.y}, {platform::Prop::width, 50},
              {platform::Prop::height, 50}, {platform::Prop::alpha, 0.5}};
    fly.duration_ms = 300;
    fly.ease = platform::Ease::circ_in;
    fly.motion_blur = true;
    ctx_.tween(item, fly);
    auto self_w = weak_from_this();
    std::weak_ptr<DisplayObject> w = item;
    // One millisecond longer than the 300 of the flight, so the tween is over before inv_fun1 sets
    // the position and size for good.
    ctx_.delay(301, [this, self_w, w] {
        auto it = w.lock();
        if (self_w.lock() && it) inv_fun1(it);
    });
}

void GameMc::inv_fun1(const DisplayPtr& item) {
    Clip* s = strip();
    if (game_end_ || !in_play_ || !s) {
        // The game ended during the flight: the bar was cleared and stays so.
        item->remove_from_parent();
        return;
    }
    // The flight ended at half alpha, and in this clip's coordinates; from here the item belongs
    // to the strip, so its place is set anew in the strip's terms.
    item->alpha = 1;
    mouse_enable_fun();
    item->reparent(s->self(), false);
    item->x = kSlot0;
    item->y = 0;
    slots_[item.get()] = {kSlot0, 0};
    item->set_width(50);
    item->set_height(50);
    // An item with a view of its own carries a small magnifier while in the
    // bar, so that a player sees at a glance that tapping it shows more.
    if (!item->child("view_mark"))
        for (const auto& iv : data_.item_views)
            if (iv.item == item->name) {
                // Measured in the item's own units, so the mark scales with the item. For an item
                // of 100 by 80 the side is 0.4 * 80 = 32, and the mark starts 68 from the left
                // edge, in the top right corner.
                const Rect& r = item->own_rect;
                const double side = std::min(r.w, r.h) * 0.4;
                Look mark = shape_look(Shape::ellipse, 0x2a6fb0, 0xffffff, 1.5);
                mark.symbol = "zoom";
                mark.caption_colour = 0xffffff;
                auto m = make_at<Clip>("view_mark", {r.x + r.w - side, r.y, side, side}, mark);
                m->stop();
                m->mouse_enabled = false;
                item->add_child(m);
                break;
            }
    // The newest item is last in inv_ but stands in slot 0, so list order and bar order run
    // opposite ways: after A, B and C, the slots from the left hold C, B and A. re_arrange_fun
    // depends on this.
    inv_.push_back(item);
    item->hand_cursor = true;
    std::weak_ptr<DisplayObject> w = item;
    item->add_listener(EventType::press, "press_fun", [this, w](Event& e) {
        if (auto it = w.lock()) press_fun(it, e.stage_point);
    });
}

// Takes an item out of the bar for good and closes its gap. If inv_ is A, B, C and B goes, only A,
// the entry before it, moves one pitch left; C in slot 0 stays. An item not in inv_ is just
// detached and no gap is closed.
void GameMc::re_arrange_fun(const DisplayPtr& item) {
    if (!item) return;
    item->remove_listener(EventType::press, "press_fun");
    item->remove_from_parent();
    if (auto m = item->child("view_mark")) m->remove_from_parent();
    auto pos = std::find(inv_.begin(), inv_.end(), item);
    if (pos == inv_.end()) return;
    std::size_t idx = static_cast<std::size_t>(pos - inv_.begin());
    inv_.erase(pos);
    slots_.erase(item.get());
    Clip* s = strip();
    for (std::size_t i = 0; i < idx; ++i) {
        auto& it = inv_[i];
        slots_[it.get()].x -= kSlotPitch;
        if (s && it->parent() == s) {
            platform::TweenSpec t;
            t.to = {{platform::Prop::x, slots_[it.get()].x}};
            t.duration_ms = 500;
            ctx_.tween(it, t);
        }
    }
    auto self_w = weak_from_this();
    // Counted rather than flagged, because a second item can leave before the first gap has
    // closed; bar_settled waits for zero. The delay ends just after the 500 ms tweens.
    ++gaps_closing_;
    ctx_.delay(501, [this, self_w] {
        if (!self_w.lock()) return;
        --gaps_closing_;
        re_arrange_fun2();
    });
}

// With one item fewer the strip can scroll one pitch less, so the target moves back by one pitch,
// but never beyond 0, the unscrolled place.
void GameMc::re_arrange_fun2() {
    if (strip_vx_ < 0) strip_vx_ = std::min(0.0, strip_vx_ + kSlotPitch);
}

void GameMc::remove_inv_item(const std::string& name) {
    Clip* s = strip();
    if (!s) return;
    const auto& kids = s->children();
    // Starts at 1 because child 0 is the strip's base clip. Only the strip is searched, so an item
    // that is held or flying is not found and stays as it is.
    for (std::size_t i = 1; i < kids.size(); ++i) {
        if (kids[i]->name == name) {
            // Detaching the item changes the list being walked, so it is held by a pointer of its
            // own and the loop ends right after.
            auto keep = kids[i];
            re_arrange_fun(keep);
            return;
        }
    }
}

// Called on every frame while the level is played. strip_vx_ is the offset to reach, 0 or
// negative, and the strip covers a fifth of the remaining way each time: towards -100 it goes to
// -20, -36, -48.8 and so on. Below 0.01 it snaps, so the movement ends.
void GameMc::eve_fun() {
    if (game_end_) return;
    Clip* s = strip();
    if (!s) return;
    if (moved_) {
        strip_vx_ += speed_;
        // Six slots show at once, so with eight items the strip may scroll two pitches and with
        // six or fewer not at all.
        double k = std::max(0, static_cast<int>(inv_.size()) - 6);
        strip_vx_ = std::min(0.0, std::max(-k * kSlotPitch, strip_vx_));
    }
    double x = s->x - kStripX;
    x += (strip_vx_ - x) * 0.2;
    if (std::abs(strip_vx_ - x) < 0.01) x = strip_vx_;
    s->x = kStripX + x;
    update_strip_mask(*s);
}

void GameMc::update_strip_mask() {
    if (Clip* s = strip()) update_strip_mask(*s);
}

// The mask is in the strip's own coordinates and has to move against it: with the strip 50 to the
// left, the rectangle starts 50 further right. So this must follow each change of the strip's x.
void GameMc::update_strip_mask(Clip& s) {
    // Six slots show through the bar's window, whatever the strip's offset.
    s.mask = Rect{kSlot0 - 45 - (s.x - kStripX), -40, 600, 80};
}

void GameMc::mouse_disable_fun() {
    mouse_enabled = false;
    mouse_children = false;
}

void GameMc::mouse_enable_fun() {
    mouse_enabled = true;
    mouse_children = true;
}

// ---------------------------------------------------------------- drag and drop

void GameMc::press_fun(const DisplayPtr& item, Point pointer) {
    if (game_end_ || temp_mc_ || draged_) return;
    playSound("catch");
    cur_mc_ = item;
    item->reparent(self(), true);
    Point local = global_to_local(pointer);
    item->x = local.x;
    item->y = local.y;
    if (open_item_view(item)) return;
    ctx_.stage.start_drag(item);
    temp_mc_ = item;
    draged_ = true;
    listen_for_drop();
}

// The release listener is on the stage only while an item is held, so a release at another time
// never reaches reles_fun.
void GameMc::listen_for_drop() {
    ctx_.stage.add_listener(EventType::release, drop_key_, [this](Event&) { reles_fun(); });
}

void GameMc::stop_listening_for_drop() { ctx_.stage.remove_listener(EventType::release, drop_key_); }

bool GameMc::open_item_view(const DisplayPtr& item) {
    std::string label = current_label();
    Var& v = ctx_.var;
    // No drag is started here, yet the item is marked as held, so the release that ends this press
    // runs reles_fun and puts it back into its slot. One hidden for its view stays hidden there
    // until close_fun shows it.
    auto hold = [this, &item] {
        temp_mc_ = item;
        draged_ = true;
        listen_for_drop();
    };
    for (const auto& iv : data_.item_views) {
        // In the rooms listed in except the item opens nothing and can be dragged as usual, which
        // is how it can be dropped on something there.
        if (iv.item != item->name || iv.except.count(label)) continue;
        zom_mc_ = item;
        item->visible = false;
        // The frame must be stored before the jump, since afterwards current_frame() would be the
        // view itself and closing it would lead nowhere.
        v.set_number(Var::kCframe, current_frame());
        goto_view(iv.view);
        hold();
        return true;
    }
    if (!data_.box || data_.is_item_view_label(label)) return false;
    const BoxView& box = *data_.box;
    if (item->name == "boxmc") {
        item->visible = false;
        zom_mc_ = nullptr;
        if (!v.get("seen1")) {
            // Held first, so the release path puts it back and no second box appears.
            hold();
            // remove_inv_item searches only the strip, and the pressed box hangs in the main clip.
            // Releasing it first returns it there, so the removal finds it and the held state is
            // already cleared.
            reles_fun();
            remove_inv_item("boxmc");
            v.set_number(Var::kCframe, current_frame());
            goto_view(box.view);
            return true;
        }
        zom_mc_ = item;
        v.set_number(Var::kCframe, current_frame());
        goto_view(box.view);
        hold();
        return true;
    }
    int k = member_number(item->name, box.prefix);
    // A member of the set opens the box view only until it has been placed, which its "_hitted"
    // flag tells. The box leaves the bar for that time, and close_fun decides how it comes back.
    if (k >= 1 && k <= box.size && !v.get(item->name + "_hitted")) {
        zom_mc_ = nullptr;  // no box item opened this view
        remove_inv_item("boxmc");
        v.set_number(Var::kCframe, current_frame());
        goto_view(box.view);
        hold();
        return true;
    }
    return false;
}

// The rules are tried while the item is still where it was let go, because they compare bounds on
// the stage; back in its slot it would overlap nothing. An accepted item is returned first and
// then removed by re_arrange_fun, which also closes the gap.
void GameMc::reles_fun() {
    if (game_end_ || !draged_ || !temp_mc_) return;
    auto item = temp_mc_;
    // An item held for an open view was never handed to the stage's drag, so the drag is stopped
    // only if it is this item's.
    if (ctx_.stage.dragged() == item) ctx_.stage.stop_drag();
    bool accepted = apply_drop_rules(item);
    bool was_hidden = !item->visible;
    item->visible = true;
    return_to_strip(item);
    if (was_hidden) item->visible = false;
    if (accepted) {
        playSound("drop");
        re_arrange_fun(item);
    } else {
        playSound("dropfail");
    }
    draged_ = false;
    temp_mc_ = nullptr;
    stop_listening_for_drop();
}

// Takes the first rule whose room, item, overlap and state all fit. A rule that fails any of these
// lets the search go on, so several rules may share a target and differ only in the state they
// want. True means that the item is used up.
bool GameMc::apply_drop_rules(const DisplayPtr& item) {
    std::string label = current_label();
    Var& v = ctx_.var;
    for (const auto& rule : data_.drops) {
        if (rule.room != label || !rule.accepts(item->name)) continue;
        auto target = find_path(rule.target);
        auto state_obj = find_path(rule.state);
        Clip* state = state_obj ? state_obj->as_clip() : nullptr;
        if (!target || !state) continue;
        if (!item->stage_bounds().intersects(target->stage_bounds())) continue;
        // A label, when given, decides alone; the frame number counts only for a rule without one.
        bool in_state = rule.when_label.empty() ? state->current_frame() == rule.when_frame
                                                : state->current_label() == rule.when_label;
        if (!in_state) continue;
        auto play = [&] {
            if (!rule.play_label.empty()) state->goto_and_play(rule.play_label);
            else state->goto_and_play(rule.play_frame);
        };
        switch (rule.accept) {
            case DropRule::Accept::item:
                // Flags are set before the target plays, so scripts on the frames it enters can
                // already see them.
                v.set(item->name + "_hitted");
                for (const auto& f : rule.sets) v.set(f);
                play();
                break;
            case DropRule::Accept::set: {
                v.set(item->name + "_hitted");
                for (const auto& f : rule.sets) v.set(f);
                if (auto slot = target->child(item->name)) slot->visible = true;
                // Every member is accepted and shown in its slot, but the target plays only once
                // all are placed: in a set of three, the first two drops just show their pieces
                // and the third starts it. A display_only rule never gets that far.
                if (!rule.display_only && v.all_hitted(rule.prefix, rule.size)) {
                    if (!rule.complete_flag.empty()) v.set(rule.complete_flag);
                    play();
                }
                break;
            }
            case DropRule::Accept::any_of:
                for (const auto& f : rule.sets) v.set(f);
                play();
                break;
        }
        return true;
    }
    return false;
}

// The slot was kept up to date while the item was away, so it lands correctly even if the bar
// shifted. An item without a slot, or without a strip to hang in, is detached instead.
void GameMc::return_to_strip(const DisplayPtr& item) {
    Clip* s = strip();
    if (!s || !slots_.count(item.get())) {
        item->remove_from_parent();
        return;
    }
    item->reparent(s->self(), false);
    Point p = slots_[item.get()];
    item->x = p.x;
    item->y = p.y;
}

// When the pointer leaves the stage no release may follow, so the drag is called off here: the
// item goes back to its slot, no drop rule is tried and no sound is played.
void GameMc::leave_fun() {
    if (game_end_ || !draged_ || !temp_mc_) return;
    auto item = temp_mc_;
    if (ctx_.stage.dragged() == item) ctx_.stage.stop_drag();
    return_to_strip(item);
    draged_ = false;
    temp_mc_ = nullptr;
    cur_mc_ = nullptr;
    stop_listening_for_drop();
}

// ---------------------------------------------------------------- clock, sound, game over

void GameMc::playSound(const std::string& name) { ctx_.sound.play(name); }

void GameMc::start_music() {
    // Never while paused, and the output stops a running track first.
    if (ctx_.var.get(Var::kPause)) return;
    ctx_.sound.start_music(data_.music);
}

// Seconds spent paused are not counted, so they do not lower the score. After 75 counted seconds
// the text reads "01:15"; the count goes on even where the text field is missing.
void GameMc::timer_fun() {
    if (ctx_.var.get(Var::kPause)) return;
    ++time_count_;
    if (auto t = find("time_txt"); t && t->as_text())
        t->as_text()->text = two_digits(time_count_ / 60) + ":" + two_digits(time_count_ % 60);
}

// Pausing shows the sound as off but leaves sound_status_ alone, so resuming knows whether the
// player had muted it. On resuming, kPause must be cleared before start_music, which does nothing
// while it is set.
void GameMc::pause_fun() {
    Var& v = ctx_.var;
    auto* m = find_clip("mute");
    if (!v.get(Var::kPause)) {
        v.set(Var::kPause, true);
        if (auto p = find("pauseMc")) p->visible = true;
        if (m) m->goto_and_stop(2);
        ctx_.sound.stop_all();
    } else {
        v.set(Var::kPause, false);
        if (auto p = find("pauseMc")) p->visible = false;
        if (sound_status_ == 1) {
            if (m) m->goto_and_stop(1);
            start_music();
        }
    }
}

void GameMc::mute_fun() {
    auto* m = find_clip("mute");
    if (sound_status_ == 1) {
        sound_status_ = 0;
        ctx_.sound.stop_all();
        if (m) m->goto_and_stop(2);
    } else {
        sound_status_ = 1;
        if (m) m->goto_and_stop(1);
        start_music();
    }
}

void GameMc::arm_level_end() {
    // Copied at the time of arming, so that the comparison after the delay is with the game that
    // reached its end.
    int game = game_number_;
    std::weak_ptr<DisplayObject> w = weak_from_this();
    ctx_.delay(kLevelEndDelayMs, [this, w, game] {
        // A delay armed in an earlier game ends nothing.
        if (w.lock() && game == game_number_) gover_fun();
    });
}

// Ends a game at most once: a second call finds in_play_ cleared and returns.
void GameMc::gover_fun() {
    if (!in_play_ || game_end_) return;
    ctx_.sound.stop_all();
    ctx_.scheduler.cancel(timer_int_);
    timer_int_ = 0;
    // Faster is better: 300 seconds give 2000 and 600 give 1000, in whole numbers. A time of zero
    // gives 0 and avoids a division by zero.
    int score = time_count_ > 0 ? 600000 / time_count_ : 0;
    ctx_.var.set_number(Var::kGameScore, score);
    // An item may still be flying, which left the mouse off, and inv_fun1 returns early once the
    // game has ended. Without this the buttons on the score screen would not react.
    mouse_enable_fun();
    game_end_ = true;
    in_play_ = false;
    removeAllFun();
    goto_and_stop("gover");
}

// Items hang in the strip or, while held, directly in this clip, which lives on past the rooms; a
// held one would otherwise stay on the score screen. One still in flight is in neither inv_ nor
// temp_mc_ and is removed by inv_fun1. The drag is stopped before temp_mc_ is cleared, as the test
// needs it.
void GameMc::removeAllFun() {
    std::string tag = "#" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    stop_listening_for_drop();
    ctx_.stage.remove_listener(EventType::stage_leave, "leave_fun" + tag);
    ctx_.scheduler.remove_frame_handler("eve_fun" + tag);
    if (temp_mc_ && ctx_.stage.dragged() == temp_mc_) ctx_.stage.stop_drag();
    for (auto& it : inv_) it->remove_from_parent();
    if (temp_mc_) temp_mc_->remove_from_parent();
    inv_.clear();
    slots_.clear();
    temp_mc_ = nullptr;
    draged_ = false;
}

// ---------------------------------------------------------------- walkthrough panel

void GameMc::walkFunc() {
    auto w = find("walk");
    if (!w) return;
    platform::TweenSpec t;
    t.to = {{platform::Prop::x, 0}};
    t.duration_ms = 500;
    t.ease = platform::Ease::bounce_in;
    ctx_.tween(w, t);
}

void GameMc::slide_walk_out() {
    auto w = find("walk");
    if (!w) return;
    platform::TweenSpec t;
    t.to = {{platform::Prop::x, kWalkClosedX}};
    t.duration_ms = 500;
    ctx_.tween(w, t);
}

// Wired only if all five parts are there; otherwise the panel is left without any listeners. It is
// called from setup_frame, once the panel's span has been entered.
void GameMc::wire_walk_panel() {
    auto panel = find("walk");
    if (!panel) return;
    auto thumb = panel->child("thumb");
    auto track = panel->child("track");
    auto content = panel->child("content");
    auto window = panel->child("window");
    auto close = panel->child("closeBtn");
    if (!thumb || !track || !content || !window || !close) return;
    DisplayObject* p = panel.get();
    close->add_listener(EventType::click, "closeBtnFunc", [p](Event&) {
        if (auto* g = reach_main(*p)) g->slide_walk_out();
    });
    thumb->hand_cursor = true;
    std::weak_ptr<DisplayObject> wp = panel;
    std::string tag = "#" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    thumb->add_listener(EventType::press, "thumb_onMouseDown", [this, wp, tag](Event& e) {
        auto pn = wp.lock();
        if (!pn) return;
        auto th = pn->child("thumb");
        // Remembers how far below the thumb's top edge it was gripped, so the thumb does not jump
        // to the pointer on the first move. The move and release listeners go on the stage,
        // because the pointer easily leaves the thumb during a drag.
        y_offset_ = pn->global_to_local(e.stage_point).y - th->y;
        ctx_.stage.add_listener(
            EventType::pointer_move, "walk_move" + tag,
            [wp](Event& m) {
                auto pnl = wp.lock();
                if (!pnl) return;
                auto th2 = pnl->child("thumb");
                auto tr = pnl->child("track");
                auto ct = pnl->child("content");
                auto wn = pnl->child("window");
                GameMc* g = dynamic_cast<GameMc*>(reach_main(*pnl));
                if (!th2 || !tr || !ct || !wn || !g) return;
                // The thumb's way down the track is turned into the same share of the content's
                // hidden height. With the track from 60 over 330, a thumb at 225 is halfway; a
                // content of 660 in a window of 360 then moves up by 150, to y = -90.
                double top = tr->y, range = tr->own_rect.h;
                double y = pnl->global_to_local(m.stage_point).y - g->y_offset_;
                th2->y = std::clamp(y, top, top + range);
                double pct = range > 0 ? (th2->y - tr->y) / range : 0;
                double content_range = std::max(0.0, ct->own_rect.h - wn->own_rect.h);
                ct->y = wn->y - pct * content_range;
                // The mask is in the content's coordinates, so it is worked out after the content
                // has moved. At y = -90 it starts at 150, which keeps the visible part fixed over
                // the window.
                ct->mask = Rect{wn->x - ct->x, wn->y - ct->y, wn->own_rect.w, wn->own_rect.h};
            },
            &ctx_.scope);
        ctx_.stage.add_listener(
            EventType::release, "walk_up" + tag,
            [this, tag](Event&) {
                ctx_.stage.remove_listener(EventType::pointer_move, "walk_move" + tag);
                // Removing this very listener during its own dispatch is safe.
                ctx_.stage.remove_listener(EventType::release, "walk_up" + tag);
            },
            &ctx_.scope);
    });
}

}  // namespace engine
