// What the renderer draws: pixels that matter for a player.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <cmath>
#include <functional>
#include <map>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/render/renderer.h"
#include "fixture.h"
#include "platform/clip.h"
#include "platform/log.h"
#include "platform/stage.h"

namespace {

using app::Renderer;
using fixture::box;
using fixture::filled;
using platform::Shape;

// Checks the renderer through the pixels it leaves: each test builds a small display tree, draws
// it and reads colours back by output position. The fixture supplies an 800 by 480 stage and one
// renderer, and tests that draw repeatedly with it also exercise what it carries over from the
// frame before. Where a reference is needed, a second renderer, or a saved copy of an earlier
// frame, is compared with the result. Colours are compared channel by channel within a tolerance,
// or exactly where no blending is expected.
int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Colours within a few steps per channel (blending rounds).
void expect_near(std::uint32_t got, std::uint32_t want, int tol = 4) {
    // The shifts pick red, green and blue in turn; the top byte is never compared. A tolerance of
    // 0 demands the exact colour.
    for (int s : {16, 8, 0})
        EXPECT_NEAR(channel(got, s), channel(want, s), tol) << std::hex << "got 0x" << got << " want 0x" << want;
}

// GoogleTest builds a new fixture for each test, so no stage or renderer state passes from one to
// the next. Tests read r's pixels at stage coordinates, which works only while a default
// Renderer's output is 800 by 480 like the stage.
struct RendererTest : ::testing::Test {
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(800, 480);
    Renderer r;
};

TEST_F(RendererTest, HiddenObjectsAndTheirChildrenDrawNothing) {
    auto shown = box("shown", 10, 10, 40, 40, filled(Shape::rect, 0x00FF00));
    auto hidden = box("hidden", 100, 10, 40, 40, filled(Shape::rect, 0xFF0000));
    hidden->visible = false;
    // The child stays visible itself, so only its parent's flag can suppress it. It covers stage x
    // 100..120, y 10..30: the pixel at (110, 15) tests the child, and the one at (120, 30) tests
    // the parent beside it.
    auto inner = box("inner", 0, 0, 20, 20, filled(Shape::rect, 0x0000FF));
    hidden->add_child(inner);
    auto transparent = box("transparent", 200, 10, 40, 40, filled(Shape::rect, 0xFF0000));
    transparent->alpha = 0;  // still takes input, draws nothing
    stage->add_child(shown);
    stage->add_child(hidden);
    stage->add_child(transparent);
    r.draw(*stage);
    expect_near(r.pixel(30, 30), 0x00FF00, 0);
    expect_near(r.pixel(110, 15), Renderer::kBackground, 0);
    expect_near(r.pixel(120, 30), Renderer::kBackground, 0);
    expect_near(r.pixel(220, 30), Renderer::kBackground, 0);
}

TEST_F(RendererTest, AlphaBlendsAndMultipliesDownTheTree) {
    stage->add_child(box("white", 0, 0, 400, 200, filled(Shape::rect, 0xFFFFFF)));
    auto half = box("half", 10, 10, 100, 100, filled(Shape::rect, 0x000000));
    half->alpha = 0.5;
    stage->add_child(half);
    // The parent has no shape and paints nothing itself, so any darkening comes from the child.
    // Its alpha still counts: 0.5 * 0.5 = 0.25 black, which leaves 255 * 0.75 = 191, or 0xBF, of
    // the white.
    auto parent = box("parent", 200, 10, 100, 100, filled(Shape::none, 0));
    parent->alpha = 0.5;
    auto child = box("child", 0, 0, 100, 100, filled(Shape::ellipse, 0x000000));
    child->alpha = 0.5;
    parent->add_child(child);
    stage->add_child(parent);
    r.draw(*stage);
    expect_near(r.pixel(60, 60), 0x808080);
    expect_near(r.pixel(250, 60), 0xBFBFBF);  // 0.25 black over white
}

TEST_F(RendererTest, MaskClipsTheObjectAndItsChildren) {
    auto masked = box("masked", 100, 100, 200, 200, filled(Shape::rect, 0xFF0000));
    // The mask is in the object's own coordinates, so it shows stage x and y 100..200. The pixel
    // at (250, 250) is inside the box but outside the mask, and the child starts at stage x 250,
    // wholly beyond it.
    masked->mask = platform::Rect{0, 0, 100, 100};
    masked->add_child(box("child", 150, 0, 50, 50, filled(Shape::rect, 0x00FF00)));
    stage->add_child(masked);
    r.draw(*stage);
    expect_near(r.pixel(150, 150), 0xFF0000, 0);
    expect_near(r.pixel(250, 250), Renderer::kBackground, 0);
    expect_near(r.pixel(270, 120), Renderer::kBackground, 0);  // the child lies outside the mask
}

TEST_F(RendererTest, ChildrenDrawInDisplayOrderOverTheirParent) {
    auto back = box("back", 0, 0, 100, 100, filled(Shape::rect, 0xFF0000));
    back->add_child(box("over_parent", 10, 10, 30, 30, filled(Shape::rect, 0x00FF00)));
    stage->add_child(back);
    // This box overlaps the first one between 50 and 100 on both axes. The pixel at (70, 70) lies
    // in both and must show the one added later.
    stage->add_child(box("front", 50, 50, 100, 100, filled(Shape::rect, 0x0000FF)));
    r.draw(*stage);
    expect_near(r.pixel(20, 20), 0x00FF00, 0);
    expect_near(r.pixel(70, 70), 0x0000FF, 0);
    expect_near(r.pixel(5, 5), 0xFF0000, 0);
}

TEST_F(RendererTest, ScaledObjectsAndAStretchedOutputKeepTheStageCornersAtTheOutputCorners) {
    // The two axes stretch by different factors: 1600 / 800 = 2 across and 600 / 480 = 1.25 down.
    // A 10 by 10 corner box becomes 20 by 12.5 pixels, so (19, 11) is the last pixel wholly inside
    // the top left one, and row 588 the first whole row of the bottom right one, which starts at
    // 587.5.
    Renderer wide(1600, 600);
    stage->add_child(box("top_left", 0, 0, 10, 10, filled(Shape::rect, 0xFF0000)));
    stage->add_child(box("bottom_right", 790, 470, 10, 10, filled(Shape::rect, 0x00FF00)));
    auto scaled = box("scaled", 400, 200, 10, 10, filled(Shape::rect, 0x0000FF));
    scaled->scale_x = 4;
    scaled->scale_y = 2;
    stage->add_child(scaled);
    wide.draw(*stage);
    expect_near(wide.pixel(0, 0), 0xFF0000, 0);
    expect_near(wide.pixel(19, 11), 0xFF0000, 0);
    expect_near(wide.pixel(1599, 599), 0x00FF00, 0);
    expect_near(wide.pixel(1580, 588), 0x00FF00, 0);
    // The scaled box covers stage x 400..440, y 200..220: output x 800..880, y 250..275.
    expect_near(wide.pixel(875, 270), 0x0000FF, 0);
    expect_near(wide.pixel(885, 270), Renderer::kBackground, 0);
}

TEST_F(RendererTest, GlowDrawsASoftOutlineOutsideOrInside) {
    // A black ground makes any brightness outside the two boxes come from a glow, which is what
    // the green and red channel checks rely on.
    stage->add_child(box("dark", 0, 0, 800, 480, filled(Shape::rect, 0x000000)));
    auto outer = box("outer", 100, 100, 60, 60, filled(Shape::rect, 0x202020));
    outer->filters.push_back(platform::GlowFilter{0xFFFFFF, 1, 7, 7, 3, 1, false});
    auto inner = box("inner", 400, 100, 60, 60, filled(Shape::rect, 0x202020));
    // The last value selects the side: true keeps the glow within the box, false puts it around
    // the outside.
    inner->filters.push_back(platform::GlowFilter{0xFF0000, 1, 10, 10, 2, 1, true});
    stage->add_child(outer);
    stage->add_child(inner);
    r.draw(*stage);
    // Just outside the outer-glowing box: bright; far away: still dark; inside: the box.
    EXPECT_GT(channel(r.pixel(98, 130), 8), 120);
    expect_near(r.pixel(60, 130), 0x000000, 0);
    expect_near(r.pixel(130, 130), 0x202020, 0);
    // Inner glow reddens the box's edge, not its centre nor the outside.
    EXPECT_GT(channel(r.pixel(401, 130), 16), 100);
    // The centre is 30 pixels from the nearest edge. The wider tolerance allows a trace of the
    // inner glow to reach it, while the pixel outside must stay exactly black.
    expect_near(r.pixel(430, 130), 0x202020, 6);
    expect_near(r.pixel(396, 130), 0x000000, 0);
}

TEST_F(RendererTest, AClipDrawsTheLookOfItsCurrentFrame) {
    auto d = fixture::dial("dial", 100, 100, 3);
    stage->add_child(d);
    r.draw(*stage);
    std::uint32_t frame1 = r.pixel(104, 128);
    // The same renderer draws both frames, so the picture it painted for frame 1 must not be shown
    // again for frame 2.
    d->goto_and_stop(2);
    r.draw(*stage);
    std::uint32_t frame2 = r.pixel(104, 128);
    expect_near(frame1, 0xE53935);
    expect_near(frame2, 0x43A047);
    // The glyph differs too: count pixels that change between frames 2 and 3 apart from the fill.
    Renderer a, b;
    // With both fills equal, any difference left between the two frames must come from the glyph.
    // The looks are indexed by frame number, the same number goto_and_stop takes.
    d->frame_looks[3].fill = d->frame_looks[2].fill;
    a.draw(*stage);
    d->goto_and_stop(3);
    b.draw(*stage);
    int differ = 0;
    for (int y = 100; y < 156; ++y)
        for (int x = 100; x < 156; ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    // The loops cover the dial's area of 56 by 56 pixels. More than 40 must change, so a few stray
    // edge pixels would not pass for a different glyph.
    EXPECT_GT(differ, 40);
}

TEST_F(RendererTest, TextFieldsDrawTheirTextAlignedInTheirBox) {
    // This field leaves its alignment unset and so checks the default. Both boxes span stage x
    // 10..310, and the checks split them at 160: all the ink must fall in one half.
    auto left = std::make_shared<platform::TextField>("left");
    left->own_rect = {0, 0, 300, 30};
    left->x = 10;
    left->y = 10;
    left->text = "00:42";
    left->font_size = 20;
    left->colour = 0xFFFFFF;
    auto right = std::make_shared<platform::TextField>("right");
    right->own_rect = {0, 0, 300, 30};
    right->x = 10;
    right->y = 100;
    right->text = "1234";
    right->font_size = 20;
    right->colour = 0xFFFFFF;
    right->align = platform::TextField::Align::right;
    stage->add_child(left);
    stage->add_child(right);
    r.draw(*stage);
    // Counts the pixels in a half-open rectangle whose green is above 128. That finds white
    // letters and skips the darker background as well as the faintest smoothed edges.
    auto ink = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += channel(r.pixel(x, y), 8) > 128;
        return n;
    };
    EXPECT_GT(ink(10, 160, 10, 40), 30);
    EXPECT_EQ(ink(160, 310, 10, 40), 0);
    EXPECT_EQ(ink(10, 160, 100, 130), 0);
    EXPECT_GT(ink(160, 310, 100, 130), 30);
}

// What the layout check reads: each text as drawn, with its size, where its
// letters lie against its box, and what was drawn over them.
TEST_F(RendererTest, RecordedTextsTellCutSmallAndCoveredLettersApart) {
    // The labels differ only in name, place, width and caption. All ask for 16 pixel white
    // letters, so a smaller recorded size means the text was shrunk to fit.
    auto label = [](const std::string& name, double x, double w, const std::string& caption) {
        platform::Look l = filled(Shape::rect, 0x404040);
        l.caption = caption;
        l.caption_size = 16;
        l.caption_colour = 0xFFFFFF;
        return box(name, x, 100, w, 40, l);
    };
    stage->add_child(label("roomy", 20, 200, "Iron bar"));
    stage->add_child(label("narrow", 300, 30, "Iron bar"));   // set smaller, down to the floor
    stage->add_child(label("long", 400, 30, "Ironmongery"));  // one word wider than the box at 7 px
    stage->add_child(label("under", 500, 200, "Iron bar"));
    // Added after the label, so it is drawn over it. It hides stage x 600..640 of a label spanning
    // 500..700, which must cover some of the letters but not all of them.
    stage->add_child(box("over", 600, 95, 40, 50, filled(Shape::rect, 0x802020)));
    auto masked = label("masked", 20, 200, "Half shown");
    masked->y = 200;
    // Leaves only the first 50 of the label's 200 pixels showing. The letters would fit the full
    // width, so they fall outside the recorded box only if that box is cut to the mask.
    masked->mask = platform::Rect{-100, 0, 150, 40};
    stage->add_child(masked);
    // Recording has to be switched on before the draw whose texts are read.
    r.record_texts(true);
    r.draw(*stage);
    std::map<std::string, Renderer::DrawnText> by;
    for (const auto& t : r.drawn_texts()) by[t.object] = t;
    // Keyed by object name, so the names must be unique. The plain cover has no caption and adds
    // no entry, which leaves the five labels.
    ASSERT_EQ(by.size(), 5u);
    auto within = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
    };
    EXPECT_EQ(by["roomy"].pixel_size, 16);
    EXPECT_TRUE(within(by["roomy"].ink, by["roomy"].box));
    EXPECT_EQ(by["roomy"].covered_px, 0);
    EXPECT_LT(by["narrow"].pixel_size, 12);
    // A word too wide even at the smallest size may be either split or left sticking out; either
    // outcome lets a layout check notice it.
    EXPECT_TRUE(by["long"].broken_word || !within(by["long"].ink, by["long"].box));
    EXPECT_GT(by["under"].covered_px, 0);
    EXPECT_LT(by["under"].covered_px, by["under"].letter_px);
    EXPECT_EQ(by["under"].covered_by, "over");
    EXPECT_FALSE(within(by["masked"].ink, by["masked"].box));
}

TEST_F(RendererTest, MotionBlurLeavesFaintCopiesAlongTheWay) {
    auto flying = box("flying", 100, 100, 40, 40, filled(Shape::rect, 0xFFFFFF));
    flying->motion_blur = true;
    stage->add_child(flying);
    // The first draw gives the renderer an earlier place to blur from. The box then jumps from x
    // 100..140 to 300..340, so the pixel at x 220 is covered by neither position and can only be
    // lightened by a copy in between.
    r.draw(*stage);
    flying->x = 300;
    r.draw(*stage);
    expect_near(r.pixel(320, 120), 0xFFFFFF, 0);
    // Between the two places the background is lightened, not left untouched.
    std::uint32_t between = r.pixel(220, 120);
    EXPECT_GT(channel(between, 8), channel(Renderer::kBackground, 8) + 10);
    // The object stays where it is for this draw, and the copies from the frame before must be
    // gone without trace.
    flying->motion_blur = false;
    r.draw(*stage);
    expect_near(r.pixel(220, 120), Renderer::kBackground, 0);
}

TEST_F(RendererTest, AnObjectTooLargeToPaintIsLeftOutAndNamedOnce) {
    std::vector<std::string> warnings;
    auto old = platform::set_log_sink([&](platform::LogLevel level, const std::string& m) {
        if (level >= platform::LogLevel::warn) warnings.push_back(m);
    });
    // The ellipse has its centre at (5000, 5000) and a radius of 10000, so it would cover (400,
    // 300) if painted. Finding the background there shows it was left out.
    stage->add_child(box("huge", -5000, -5000, 20000, 20000, filled(Shape::ellipse, 0xFF0000)));
    stage->add_child(box("huge_rect", 0, 0, 20000, 100, filled(Shape::rect, 0x0000FF)));  // plain: still drawn
    stage->add_child(box("small", 10, 200, 40, 40, filled(Shape::rect, 0x00FF00)));
    r.draw(*stage);
    // The second draw meets the same oversized object again and must not add another warning.
    r.draw(*stage);
    platform::set_log_sink(old);
    expect_near(r.pixel(20, 210), 0x00FF00, 0);
    expect_near(r.pixel(400, 50), 0x0000FF, 0);
    expect_near(r.pixel(400, 300), Renderer::kBackground, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("huge"), std::string::npos);
}

// A busy room view: a background, furniture, thirty items, a bar of six
// icons, buttons with glyphs and a clock.
TEST_F(RendererTest, ABusyViewRedrawsFromItsCacheWithoutStalePixels) {
    stage->add_child(box("bg", 0, 0, 800, 480, filled(Shape::rect, 0x4E5B6E)));
    const char* families[] = {"key", "puzzle-piece", "gem-stone", "softball", "coin", "page-facing-up", "star", "blossom", "flower-playing-cards", "yellow-circle"};
    // Forty pieces in rows of ten, from x 0 to 702 and y 40 to 250. Each has a fill of its own, so
    // pictures for different colours must be kept apart.
    for (int i = 0; i < 40; ++i)
        stage->add_child(box("f" + std::to_string(i), (i % 10) * 78, 40 + (i / 10) * 70, 70, 60,
                             filled(i % 2 ? Shape::round_rect : Shape::ellipse, 0x806040 + i * 0x010203)));
    for (int i = 0; i < 30; ++i)
        stage->add_child(box("item" + std::to_string(i), 20 + (i % 15) * 50, 330 + (i / 15) * 40, 36, 36,
                             fixture::item(families[i % 10], 0xC0A030 + i * 0x030201, std::to_string(i))));
    auto bar = box("invMc", 0, 410, 800, 70, filled(Shape::rect, 0x222222));
    // Shows the bar's own x from 50 to 700. The first six slots are whole, the seventh at 675 is
    // cut at 700, the eighth at 775 is hidden, and the button at 10..40 lies left of the opening.
    bar->mask = platform::Rect{50, 0, 650, 70};
    for (int i = 0; i < 8; ++i)
        bar->add_child(box("slot" + std::to_string(i), 75 + i * 100, 10, 50, 50, fixture::item(families[i], 0x8080FF)));
    auto lbtn = box("Lbtn", 10, 15, 30, 40, filled(Shape::arrow_left, 0xEEEEEE));
    lbtn->filters.push_back(platform::GlowFilter{0xFFFFFF, 1, 7, 7, 3, 1, false});
    bar->add_child(lbtn);
    stage->add_child(bar);
    for (int i = 0; i < 6; ++i) stage->add_child(fixture::dial("d" + std::to_string(i), 300 + i * 60, 250, 9));
    auto clock = std::make_shared<platform::TextField>("time_txt");
    clock->own_rect = {0, 0, 100, 24};
    clock->text = "01:23";
    stage->add_child(clock);

    // Pictures are cached between frames: a moved object and its way back must
    // leave exactly the first frame's pixels, nothing stale from the cache.
    // (How fast this draws is held by the benchmarks, not here.)
    r.draw(*stage);
    SDL_Surface* s = r.surface();
    // The bytes are copied because later draws change them. The surface pointer is read once and
    // used again at the end, so the renderer must keep the same surface between draws.
    std::vector<std::uint8_t> first(static_cast<std::uint8_t*>(s->pixels),
                                    static_cast<std::uint8_t*>(s->pixels) + s->pitch * s->h);
    // The slot passes through x 75 to 79 twice, so the second round returns to places already
    // drawn. It ends at 79, which makes the final return to 75 a real move.
    for (int i = 0; i < 10; ++i) {
        bar->child("slot0")->x = 75 + (i % 5);  // something moves, as a scrolling strip does
        r.draw(*stage);
    }
    bar->child("slot0")->x = 75;
    r.draw(*stage);
    std::vector<std::uint8_t> again(static_cast<std::uint8_t*>(s->pixels),
                                    static_cast<std::uint8_t*>(s->pixels) + s->pitch * s->h);
    EXPECT_TRUE(first == again);
}

TEST_F(RendererTest, AFrameRedrawnInPartIsTheFrameDrawnWhole) {
    // Only the rows where a frame differs from the one shown are drawn again:
    // after each change the frame must match, byte for byte, what a renderer
    // drawing it from nothing makes.
    stage->add_child(box("bg", 0, 0, 800, 480, filled(Shape::rect, 0x4E5B6E)));
    auto card = box("card", 100, 100, 200, 120, filled(Shape::round_rect, 0xC08040));
    auto gem = box("gem", 400, 60, 80, 80, fixture::item("gem-stone", 0x3080C0, "2"));
    auto lamp = box("lamp", 600, 300, 60, 60, filled(Shape::ellipse, 0xFFE060));
    lamp->filters.push_back(platform::GlowFilter{0xFFFF80, 1, 8, 8, 2, 1, false});
    auto label = std::make_shared<platform::TextField>("label");
    label->own_rect = {0, 0, 200, 30};
    label->x = 20, label->y = 400;
    label->text = "Left";
    for (const auto& o : {card, gem, lamp}) stage->add_child(o);
    stage->add_child(label);
    // Added last, it lies over parts of the card and, once that has moved down to y 200, of the
    // gem. Changes beneath it must therefore be blended again from the layers below.
    auto over = box("over", 150, 150, 300, 200, filled(Shape::rect, 0x202020));
    over->alpha = 0.5;
    stage->add_child(over);

    // The changes build on one another: each step starts from the tree the last one left, so their
    // order matters. The gem, once removed, stays away when the others show again.
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing", [] {}},
        {"a picture moves under a half-clear one", [&] { gem->y = 200; }},
        {"a look changes", [&] { card->look.fill = 0x40C080; }},
        {"a text changes", [&] { label->text = "Right"; }},
        {"a half-clear cover fades", [&] { over->alpha = 0.2; }},
        {"a glowing object moves", [&] { lamp->x = 560; }},
        {"an object is hidden", [&] { card->visible = false; }},
        {"one is taken away", [&] { stage->remove_child(gem); }},
        {"the first is hidden", [&] { stage->child("bg")->visible = false; }},
        {"all shows again", [&] { stage->child("bg")->visible = true, card->visible = true; }},
    };
    for (const auto& st : steps) {
        st.change();
        r.draw(*stage);
        // Built anew for each step, this renderer has no earlier frame to reuse. It serves as the
        // reference for r, which has drawn all the steps before.
        Renderer fresh;
        fresh.draw(*stage);
        int differ = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) differ += r.pixel(x, y) != fresh.pixel(x, y);
        EXPECT_EQ(differ, 0) << st.what;
    }
}

TEST_F(RendererTest, AHeldControlShowsPressedUntilReleasedOrLeft) {
    // A button with a caption child that takes no input, a hotspot that
    // draws nothing but takes clicks, and a screen-wide catcher, which must
    // never darken the whole view.
    auto button = box("button", 100, 100, 100, 60, filled(Shape::rect, 0xF0F0F0));
    // The button has no listener, so this flag is what makes it count as a control. The hotspot
    // counts through its click listener instead.
    button->hand_cursor = true;
    auto label = box("label", 10, 10, 40, 20, filled(Shape::rect, 0xF0F0F0));
    label->mouse_enabled = false;
    button->add_child(label);
    auto spot = box("spot", 400, 100, 80, 80, platform::Look{});
    spot->add_listener(platform::EventType::click, "k", [](platform::Event&) {});
    // Added first, so it lies beneath the button and the hotspot and receives presses made
    // anywhere else. Its press listener alone must not cause any darkening.
    auto catcher = box("catcher", 0, 0, 800, 480, platform::Look{});
    catcher->add_listener(platform::EventType::press, "k", [](platform::Event&) {});
    stage->add_child(catcher);
    stage->add_child(button);
    stage->add_child(spot);
    r.draw(*stage);
    // Taken before any press, these are the released colours that each step is compared with.
    const std::uint32_t button_up = r.pixel(150, 150), spot_up = r.pixel(440, 140), bare = r.pixel(600, 400);

    // The press begins at down and the pointer is at now when the frame is drawn. Keeping them
    // apart allows a press that has slid off its control, which must no longer look pressed.
    struct Step {
        const char* what;
        platform::Point down, now;
        bool button_dark, spot_dark;
    };
    const Step steps[] = {
        {"held on the button", {150, 130}, {150, 130}, true, false},
        {"held on the button, moved off it", {150, 130}, {300, 300}, false, false},
        {"held on the hotspot", {440, 140}, {440, 140}, false, true},
        {"held on the bare stage", {600, 400}, {600, 400}, false, false},
    };
    for (const auto& st : steps) {
        stage->pointer_down(st.down);
        stage->pointer_move(st.now);
        r.draw(*stage);
        EXPECT_EQ(r.pixel(150, 150) != button_up, st.button_dark) << st.what;
        EXPECT_EQ(r.pixel(440, 140) != spot_up, st.spot_dark) << st.what;
        EXPECT_EQ(r.pixel(600, 400), bare) << st.what;
        if (st.button_dark) {
            // The check above would also accept a lighter button, so the direction of the change
            // is tested separately.
            EXPECT_LT(channel(r.pixel(150, 150), 16), channel(button_up, 16)) << "darker, not lighter";
        }
        // Releasing ends the press, so the next step starts with nothing held. The redraw then has
        // to restore the button's exact colour.
        stage->pointer_up(st.now);
        r.draw(*stage);
        EXPECT_EQ(r.pixel(150, 150), button_up) << st.what << ": released";
    }
}

}  // namespace
#endif  // ESCAPE_HAVE_RENDER
