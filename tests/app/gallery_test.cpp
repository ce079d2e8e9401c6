// Screenshots of every visual element the front end draws, written under the
// build folder (screenshots/frontend/) so a person can look at them.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <filesystem>
#include <string>

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "app/render/renderer.h"
#include "fixture.h"
#include "platform/clip.h"
#include "platform/look.h"
#include "platform/stage.h"

namespace {

using fixture::box;
using fixture::button;
using fixture::filled;
using fixture::item;
using platform::Look;
using platform::Shape;

// Builds scenes from clips, looks and text fields on an 800 by 480 stage, draws them with the
// app's renderer and writes each as a PNG. The helpers make single elements; the tests add them to
// the fixture's stage from back to front, so a background has to go in first. Nothing is drawn
// until a test calls save, which means changes made to a clip after it was added still show. The
// assertions cover only that the picture is written, loads again and has the stage's size; how it
// looks is left to the person opening it.
const std::string kDir = "screenshots/frontend/";

// The field's rectangle starts at its own origin and x and y move it into place. Text is centred
// by default, so a caller that passes a cell's left edge and full width gets a caption in the
// middle of the cell.
std::shared_ptr<platform::TextField> label(const std::string& text, double x, double y, double w, double size,
                                           std::uint32_t colour = 0xFFFFFF,
                                           platform::TextField::Align align = platform::TextField::Align::centre) {
    auto t = std::make_shared<platform::TextField>("label");
    t->x = x;
    t->y = y;
    // One and a half times the font size leaves room above and below the letters: size 20 gives a
    // box 30 high.
    t->own_rect = {0, 0, w, size * 1.5};
    t->text = text;
    t->font_size = size;
    t->colour = colour;
    t->align = align;
    return t;
}

// Starts from the fixture's plain filled look and changes just the caption fields, so a caller can
// go on to add an outline, symbol or glyph to the returned copy.
Look captioned(Shape s, std::uint32_t fill, const std::string& caption, std::uint32_t ink = 0xFFFFFF, double size = 13) {
    Look l = filled(s, fill);
    l.caption = caption;
    l.caption_colour = ink;
    l.caption_size = size;
    return l;
}

// A two-frame switch: a dark lamp when off, a lit one when on.
std::shared_ptr<platform::Clip> lamp_switch(const std::string& name, double x, double y, bool on) {
    auto c = std::make_shared<platform::Clip>(name, 2);
    c->x = x;
    c->y = y;
    c->own_rect = {0, 0, 30, 30};
    Look off = filled(Shape::ellipse, 0x37474F);
    off.line = 0x111111;
    off.line_width = 2;
    // Copied after the outline is set, so the two frames differ in fill alone.
    Look lit = off;
    lit.fill = 0xFFEB3B;
    // Frames count from 1, and so do the keys of their looks.
    c->frame_looks[1] = off;
    c->frame_looks[2] = lit;
    // Holds the clip on one frame, so the picture doesn't depend on when it is drawn.
    c->stop();
    if (on) c->goto_and_stop(2);
    return c;
}

// A door whose run opens it: the leaf narrows frame by frame and the dark
// doorway behind it shows.
std::shared_ptr<platform::Clip> door(const std::string& name, double x, double y, int frame) {
    // The outer clip stays stopped and just carries the two parts; the frame argument goes to the
    // leaf.
    auto c = std::make_shared<platform::Clip>(name, 4);
    c->x = x;
    c->y = y;
    c->own_rect = {0, 0, 90, 150};
    auto doorway = box("doorway", 0, 0, 90, 150, filled(Shape::rect, 0x1A1208));
    // The doorway goes in before the leaf so that the leaf covers it when shut.
    c->add_child(doorway);
    auto leaf = std::make_shared<platform::Clip>("leaf", 4);
    leaf->own_rect = {0, 0, 90, 150};
    for (int f = 1; f <= 4; ++f) {
        Look l = filled(Shape::rect, 0x8D5A2B);
        l.line = 0x3E2310;
        l.line_width = 3;
        // Only the shut door, frame 1, carries the lock symbol.
        l.symbol = f == 1 ? "lock" : "";
        l.caption_colour = 0xF5D76E;
        leaf->frame_looks[f] = l;
    }
    leaf->stop();
    leaf->goto_and_stop(frame);
    // Frames 1 to 4 give scales of 1.0, 0.7, 0.4 and 0.1, so the 90 wide leaf shows 90, 63, 36 and
    // 9 wide. Its rectangle starts at x 0, which keeps the left edge in place like a hinge. The
    // width is set once, from the frame passed in; moving the leaf to another frame later changes
    // its look but not its width.
    leaf->scale_x = 1.0 - 0.3 * (frame - 1);
    c->add_child(leaf);
    c->stop();
    return c;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty stage and its
// own renderer.
struct GalleryTest : ::testing::Test {
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(800, 480);
    app::Renderer r;

    // Makes both directory levels, relative to the working directory, and accepts that they may
    // exist from an earlier test.
    void SetUp() override { std::filesystem::create_directories(kDir); }

    // Must come last in a test, once the scene is complete. A failed ASSERT leaves this function
    // but not the test that called it. The name becomes the file name, so two tests using the same
    // one would overwrite each other's picture.
    void save(const std::string& name) {
        r.draw(*stage);
        std::string path = kDir + name + ".png";
        ASSERT_TRUE(r.save_png(path));
        // Reading the file back from disk shows that it is a picture that can be decoded, which
        // the writer's return value alone doesn't.
        SDL_Surface* back = IMG_Load(path.c_str());
        // Has to be an ASSERT, because the lines below read through the pointer.
        ASSERT_NE(back, nullptr) << IMG_GetError();
        EXPECT_EQ(back->w, 800);
        EXPECT_EQ(back->h, 480);
        SDL_FreeSurface(back);
    }
};

// A hub view as a level lays it out: room, hotspots, a door, a lock with its
// clue, the bar with items, the scroll buttons (one glowing), the arrows and
// the buttons around the edge.
TEST_F(GalleryTest, ARoomView) {
    stage->add_child(box("wall", 0, 0, 800, 400, filled(Shape::rect, 0x6B7B8C)));
    stage->add_child(box("floor", 0, 300, 800, 100, filled(Shape::rect, 0x8A6E52)));
    // Runs from y 296 to 302 and is added after wall and floor, so it hides the seam between them
    // at 300.
    stage->add_child(box("skirting", 0, 296, 800, 6, filled(Shape::rect, 0x4A3B2C)));
    // 150 high from y 150, so its foot meets the floor line at 300.
    stage->add_child(door("door1", 90, 150, 1));
    auto table = box("table", 300, 230, 200, 20, captioned(Shape::rect, 0x5D4037, ""));
    stage->add_child(table);
    stage->add_child(box("leg1", 310, 250, 12, 60, filled(Shape::rect, 0x4E342E)));
    stage->add_child(box("leg2", 478, 250, 12, 60, filled(Shape::rect, 0x4E342E)));
    // The key's box ends at 196 + 34 = 230 and the puzzle piece's at 200 + 30 = 230, the top of
    // the table, so both seem to lie on it.
    stage->add_child(box("key1", 370, 196, 44, 34, item("key", 0xF2C230)));
    stage->add_child(box("piece1", 430, 200, 30, 30, item("puzzle-piece", 0x42A5F5)));
    // A hotspot leading to a close-up: a framed picture on the wall.
    Look hot = captioned(Shape::round_rect, 0x000000, "desk", 0xFFFFFF, 12);
    hot.symbol = "zoom";
    hot.line = 0xFFFFFF;
    hot.line_width = 2;
    auto mv1 = box("mv1", 560, 150, 80, 80, hot);
    // Lets the wall show through the hotspot.
    mv1->alpha = 0.45;
    stage->add_child(mv1);
    // A lock on the wall and its clue picture: same colours, glyphs as dials.
    auto lock = box("lockpanel", 300, 60, 200, 84, filled(Shape::round_rect, 0x263238));
    for (int i = 0; i < 3; ++i) {
        // Positions are relative to the lock panel: x 14, 76 and 138 inside its width of 200.
        auto d = fixture::dial("b" + std::to_string(i + 1), 14 + i * 62, 14, 9);
        // Gives frames 2, 5 and 8, the numbers in the clue's glyph below; change the two together.
        d->goto_and_stop(i * 3 + 2);
        lock->add_child(d);
    }
    stage->add_child(lock);
    Look clue = captioned(Shape::rect, 0xF5F0E1, "", 0x000000);
    clue.line = 0x8D6E63;
    clue.line_width = 3;
    clue.glyph = "2 5 8";
    clue.caption_colour = 0x5D4037;
    stage->add_child(box("clue", 660, 50, 110, 70, clue));
    // Switch row.
    for (int i = 0; i < 5; ++i) stage->add_child(lamp_switch("s" + std::to_string(i), 560 + i * 40, 250, i % 2 == 0));
    // Navigation.
    stage->add_child(box("left_btn", 8, 170, 44, 64, filled(Shape::arrow_left, 0xFAFAFA)));
    stage->add_child(box("right_btn", 748, 170, 44, 64, filled(Shape::arrow_right, 0xFAFAFA)));
    stage->add_child(box("back_btn", 372, 312, 56, 40, button("back", 0x1565C0)));
    // The bar.
    auto bar = box("invMc", 0, 400, 800, 80, filled(Shape::rect, 0x1F2633));
    auto strip = box("mc", 50, 15, 700, 50, filled(Shape::none, 0));
    // Taken in the strip's own coordinates, the mask shows x 0 to 600. Slot 5 spans 550 to 604 and
    // is cut at its right edge, while slots 6 and 7, at 650 and 750, fall outside. The eight items
    // are more than the bar can show, as in a bar that needs scrolling.
    strip->mask = platform::Rect{0, -5, 600, 60};
    const char* fams[] = {"gem-stone", "coin", "softball", "page-facing-up", "star", "blossom", "flower-playing-cards", "key"};
    std::uint32_t cols[] = {0xE91E63, 0xFFC107, 0xFF7043, 0xFAFAFA, 0xFFEB3B, 0xBA68C8, 0xEF5350, 0x26A69A};
    for (int i = 0; i < 8; ++i) {
        auto slot = box("slotbg", 50 + i * 100, -2, 54, 54, filled(Shape::round_rect, 0x2E3A4D));
        strip->add_child(slot);
        // Two pixels in from the slot on each side, 50 inside 54. The first item alone has a count
        // caption.
        strip->add_child(box(fams[i], 52 + i * 100, 0, 50, 50, item(fams[i], cols[i], i == 0 ? "x2" : "")));
    }
    bar->add_child(strip);
    auto lbtn = box("Lbtn", 10, 18, 30, 44, filled(Shape::arrow_left, 0x90A4AE));
    // Only this button glows; the right one below stays plain for comparison.
    lbtn->filters.push_back(platform::GlowFilter{0xFFFFFF, 1, 7, 7, 3, 1, false});
    bar->add_child(lbtn);
    bar->add_child(box("Rbtn", 660, 18, 30, 44, filled(Shape::arrow_right, 0x90A4AE)));
    bar->add_child(box("walkthrough", 700, 12, 90, 56, button("walkthrough", 0x2E7D32, "Walkthrough")));
    stage->add_child(bar);
    // The top bar: clock, pause, mute.
    auto clock = label("02:17", 6, 6, 90, 20, 0xFFFFFF, platform::TextField::Align::left);
    clock->bold = true;
    // Added before the clock, though made after it, so that the text lies on top of its
    // background.
    stage->add_child(box("clockbg", 0, 0, 96, 36, filled(Shape::round_rect, 0x1F2633)));
    stage->add_child(clock);
    stage->add_child(box("pauseBtn", 700, 4, 44, 44, button("pause", 0x455A64)));
    stage->add_child(box("mute", 750, 4, 44, 44, button("sound_on", 0x455A64)));
    save("room_view");
}

// Lays out one cell per family: the art at 60 pixels, its name, then the same art at 28 pixels.
// One more cell follows with a name that isn't in the list.
TEST_F(GalleryTest, EveryItemFamily) {
    stage->add_child(box("bg", 0, 0, 800, 480, filled(Shape::rect, 0x2B3240)));
    stage->add_child(label("Item families", 0, 8, 800, 22));
    std::uint32_t cols[] = {0xF2C230, 0x42A5F5, 0x7E57C2, 0xE91E63, 0xFF7043, 0xFFC107, 0xFAFAFA,
                            0xFFEB3B, 0xBA68C8, 0xEF5350, 0x26A69A, 0x90A4AE, 0xFFF59D, 0xA1887F,
                            0xB0BEC5, 0x66BB6A, 0xC8A165, 0x8D6E63, 0xFFF8E1, 0x4DD0E1};
    int i = 0;
    // Eleven columns of 72 starting at 8 end exactly at 800. Cell 12 is column 1 of row 1, so x is
    // 80 and y is 148; the row relies on k / 11 being integer division.
    auto cell_x = [](int k) { return 8 + (k % 11) * 72.0; };
    auto cell_y = [](int k) { return 40 + (k / 11) * 108.0; };
    for (const char* f : {"key", "puzzle-piece", "gem-stone", "coin", "softball", "page-facing-up", "star", "blossom",
                          "flower-playing-cards", "bird", "cat", "closed-book", "compass", "battery", "feather"}) {
        double x = cell_x(i), y = cell_y(i);
        // Twenty colours cover the fifteen families without a repeat; the modulo keeps the index
        // in range if the list of families grows.
        stage->add_child(box(f, x + 6, y, 60, 60, item(f, cols[i % 20])));
        stage->add_child(label(f, x, y + 61, 72, 13));
        // The same art at inventory size, with a number caption.
        stage->add_child(box(std::string(f) + "_small", x + 22, y + 80, 28, 28, item(f, cols[i % 20], std::to_string(i + 1))));
        ++i;
    }
    // The counter has moved past the last family, to 15, so this takes the next free cell: column
    // 4 of row 1, at x 296 and y 148.
    stage->add_child(box("unknown", cell_x(i) + 6, cell_y(i), 60, 60, item("no-such-picture", 0x9575CD)));
    stage->add_child(label("(other)", cell_x(i), cell_y(i) + 61, 72, 13));
    save("item_families");
}

TEST_F(GalleryTest, EveryButtonSymbolAndShape) {
    stage->add_child(box("bg", 0, 0, 800, 480, filled(Shape::rect, 0x2B3240)));
    stage->add_child(label("Buttons and shapes", 0, 8, 800, 22));
    int i = 0;
    // Walks the platform's own list, so a new symbol turns up in the picture without a change
    // here.
    for (const char* s : platform::kSymbols) {
        // Eight to a row: symbol 9 goes to column 1 of row 1, at x 120 and y 160. Three rows, 24
        // symbols, fit above the shapes at y 390; a fourth would start at 380 and run into them.
        double x = 24 + (i % 8) * 96, y = 50 + (i / 8) * 110;
        stage->add_child(box(s, x + 14, y, 64, 64, button(s, 0x37474F)));
        // Wider than the button but centred on it: both have their middle at x + 46.
        stage->add_child(label(s, x - 4, y + 68, 100, 13));
        ++i;
    }
    const Shape shapes[] = {Shape::rect, Shape::round_rect, Shape::ellipse, Shape::arrow_left,
                            Shape::arrow_right, Shape::arrow_up, Shape::arrow_down};
    // The bound is the length of the array above and has to change with it.
    for (int k = 0; k < 7; ++k) {
        Look l = filled(shapes[k], 0x4FC3F7);
        // The first three entries, the ones that aren't arrows, get an outline and their name as a
        // caption, so the order of the array matters.
        if (k < 3) {
            l.line = 0xFFFFFF;
            l.line_width = 2;
            l.caption = platform::shape_name(shapes[k]);
            l.caption_colour = 0x102030;
        }
        stage->add_child(box(platform::shape_name(shapes[k]), 30 + k * 108, 390, 84, 60, l));
    }
    save("buttons_and_shapes");
}

// Small clips on their frames: a dial before and after a press, a switch off
// and on, a door run from shut to open, a glowing and a plain button.
TEST_F(GalleryTest, ClipFramesDifferVisibly) {
    stage->add_child(box("bg", 0, 0, 800, 480, filled(Shape::rect, 0x2B3240)));
    stage->add_child(label("Dial frame 1 and frame 2", 20, 20, 360, 16, 0xFFFFFF, platform::TextField::Align::left));
    auto d1 = fixture::dial("dial_a", 40, 50, 9);
    auto d2 = fixture::dial("dial_b", 120, 50, 9);
    stage->add_child(d1);
    stage->add_child(d2);
    // Both dials are built alike, so this one step accounts for whatever differs between them in
    // the picture.
    d2->next_frame();
    stage->add_child(label("Switch off and on", 420, 20, 360, 16, 0xFFFFFF, platform::TextField::Align::left));
    stage->add_child(lamp_switch("off", 440, 60, false));
    stage->add_child(lamp_switch("on", 500, 60, true));
    stage->add_child(label("Door run, frames 1 to 4", 20, 140, 760, 16, 0xFFFFFF, platform::TextField::Align::left));
    // A separate door for each frame, 120 apart, so the whole run can be seen in one picture.
    for (int f = 1; f <= 4; ++f) stage->add_child(door("door" + std::to_string(f), 40 + (f - 1) * 120, 170, f));
    stage->add_child(label("Scroll button: rolled over (glow) and not", 520, 140, 270, 16, 0xFFFFFF, platform::TextField::Align::left));
    auto glowing = box("Lbtn", 560, 190, 50, 70, filled(Shape::arrow_left, 0x90A4AE));
    glowing->filters.push_back(platform::GlowFilter{0xFFFFFF, 1, 7, 7, 3, 1, false});
    stage->add_child(glowing);
    // Points left like the glowing one, despite its name, so that the glow is the only difference
    // in look.
    stage->add_child(box("Rbtn", 660, 190, 50, 70, filled(Shape::arrow_left, 0x90A4AE)));
    auto inner = box("inner", 560, 290, 150, 50, captioned(Shape::round_rect, 0x1565C0, "inner glow"));
    // The last field is true here and false for the scroll buttons: it turns the glow inward.
    inner->filters.push_back(platform::GlowFilter{0xFFD54F, 1, 10, 10, 2, 1, true});
    stage->add_child(inner);
    auto half = box("half", 560, 360, 150, 50, captioned(Shape::round_rect, 0xE53935, "alpha 0.5"));
    half->alpha = 0.5;
    stage->add_child(half);
    save("clip_frames");
}

}  // namespace
#endif  // ESCAPE_HAVE_RENDER
