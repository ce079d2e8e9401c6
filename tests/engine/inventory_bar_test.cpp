// The inventory bar: slots, picking while scrolled, scrolling limits with
// seven and ten items, and closing the gap after a removal.
#include <cmath>

#include "harness.h"

using namespace enginetest;

namespace {

// Each test begins in p5, entered from p1 through mv1, where the ten items to be taken stand in
// holders h1 to h10.
struct Bar : ::testing::Test {
    Host h;
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a level that
        // failed to load.
        ASSERT_EQ(h.load_fixture("engine.yaml"), "");
        h.start_play();
        h.tap("mv1");
        ASSERT_EQ(h.label(), "p5");
    }
    // The holder number is the array index plus one, so n = 2 takes h1.bag and h2.letter. Keep n
    // at 10 or less, the length of the array.
    void take_first(int n) {
        const char* items[] = {"bag", "letter", "key1", "key2", "piece1", "piece2", "piece3", "coin1", "coin2", "coin3"};
        for (int i = 0; i < n; ++i) h.take("h" + std::to_string(i + 1) + "." + items[i]);
    }
    // The strip rests at x 65, so 0 means unscrolled and negative values mean it has moved left.
    double offset() { return h.game().strip()->x - 65; }
    void rest_on(const std::string& btn, int frames) {
        auto b = h.find("invMc." + btn);
        h.stage->pointer_move(h.centre(b));
        h.frames(frames);
        // Moving the pointer off the button ends the scrolling; otherwise later frames would go on
        // moving the strip.
        h.stage->pointer_move({400, 200});
    }
};

}  // namespace

TEST_F(Bar, NewestItemInSlotZeroOlderOnesToTheRight) {
    take_first(3);
    auto& inv = h.game().inventory();
    ASSERT_EQ(inv.size(), 3u);
    EXPECT_EQ(inv[0]->name, "bag");  // picking order
    // The list runs from oldest to newest but the slots run the other way, 100 px apart from x 75.
    // With three items, index 2 stands at 75 and index 0 at 75 + 2 * 100 = 275.
    EXPECT_EQ(h.game().slot_of(inv[2].get()).x, 75);
    EXPECT_EQ(h.game().slot_of(inv[1].get()).x, 175);
    EXPECT_EQ(h.game().slot_of(inv[0].get()).x, 275);
    for (auto& it : inv) {
        EXPECT_NEAR(it->x, h.game().slot_of(it.get()).x, 0.01);
        EXPECT_NEAR(it->width(), 50, 0.01);
        EXPECT_EQ(it->alpha, 1);
    }
    EXPECT_EQ(h.sound.count("click"), 3);
    EXPECT_EQ(h.sound.count("collect"), 3);
    // Taken items stay hidden when the view is built again.
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_FALSE(h.find("h1.bag")->visible);  // the rebuilt holder hides the taken item
    EXPECT_TRUE(h.find("h4.key2")->visible);
}

TEST_F(Bar, FlightBlocksInputUntilTheItemSettles) {
    h.tap("h1.bag");
    EXPECT_FALSE(h.game().input_on());
    // This tap lands during the bag's flight and must be lost, not queued: the bar ends with one
    // item and letter_taken stays false.
    h.tap_at(h.centre(h.find("h2.letter")));
    h.wait(300);
    EXPECT_FALSE(h.game().input_on());
    h.wait(2);
    EXPECT_TRUE(h.game().input_on());
    EXPECT_EQ(h.game().inventory().size(), 1u);
    EXPECT_FALSE(h.var()["letter_taken"]);
}

TEST_F(Bar, ScrollRangeFollowsTheItemCount) {
    struct Case {
        int items;
        double min_offset;
    };
    // Six items fit in the bar and each further one adds 100 px of travel, so ten give -(10 - 6) *
    // 100 = -400.
    for (Case c : {Case{6, 0}, Case{7, -100}, Case{10, -400}}) {
        SCOPED_TRACE(c.items);
        Host fresh;
        ASSERT_EQ(fresh.load_fixture("engine.yaml"), "");
        fresh.start_play();
        fresh.tap("mv1");
        const char* items[] = {"bag", "letter", "key1", "key2", "piece1", "piece2", "piece3", "coin1", "coin2", "coin3"};
        for (int i = 0; i < c.items; ++i) fresh.take("h" + std::to_string(i + 1) + "." + items[i]);
        auto lb = fresh.find("invMc.Lbtn");
        fresh.stage->pointer_move(fresh.centre(lb));
        fresh.frames(2);
        EXPECT_FALSE(lb->filters.empty());  // glows while the pointer rests on it
        // Scrolling runs at 10 px a frame, so the longest range takes 40 frames; the rest prove
        // that the target stops at its limit and give the strip time to catch up with it.
        fresh.frames(120);
        EXPECT_NEAR(fresh.game().strip_target(), c.min_offset, 0.01);
        EXPECT_NEAR(fresh.game().strip()->x - 65, c.min_offset, 0.5);
        fresh.stage->pointer_move({400, 200});
        EXPECT_TRUE(lb->filters.empty());
        auto rb = fresh.find("invMc.Rbtn");
        fresh.stage->pointer_move(fresh.centre(rb));
        fresh.frames(120);
        fresh.stage->pointer_move({400, 200});
        EXPECT_NEAR(fresh.game().strip_target(), 0, 0.01);
    }
}

TEST_F(Bar, OlderItemsScrollIntoViewAndPickingResetsTheStrip) {
    take_first(8);
    auto oldest = h.inv_item("bag");
    EXPECT_FALSE(h.stage->hit(h.centre(oldest)) == oldest);  // masked out of view
    // At 10 px a frame this would reach -600, but eight items stop it at -200.
    rest_on("Lbtn", 60);
    h.frames(60);
    EXPECT_NEAR(offset(), -200, 0.5);
    EXPECT_EQ(h.stage->hit(h.centre(oldest)), oldest);
    h.take("h9.coin2");
    EXPECT_EQ(h.game().strip_target(), 0);
    EXPECT_NEAR(offset(), 0, 0.01);
    EXPECT_EQ(h.game().slot_of(h.inv_item("coin2").get()).x, 75);
    // With nine items the oldest is eight slots from the newest, hence 8 * 100 past x 75.
    EXPECT_EQ(h.game().slot_of(oldest.get()).x, 75 + 800);
}

TEST_F(Bar, RemovalClosesTheGapAndScrollsBackOneSlot) {
    take_first(3);
    h.game().remove_inv_item("bag");  // the oldest: nothing moves
    h.wait(600);
    EXPECT_EQ(h.game().slot_of(h.inv_item("letter").get()).x, 175);
    EXPECT_EQ(h.game().slot_of(h.inv_item("key1").get()).x, 75);
    h.game().remove_inv_item("key1");  // the newest: the others move left
    h.wait(600);
    EXPECT_EQ(h.game().slot_of(h.inv_item("letter").get()).x, 75);
    EXPECT_NEAR(h.inv_item("letter")->x, 75, 0.01);
    // A name that is not in the bar changes nothing.
    h.game().remove_inv_item("nothing");
    EXPECT_EQ(h.game().inventory().size(), 1u);

    // The first host is down to one item, so the scrolling case needs a bar of its own with seven.
    Host g;
    ASSERT_EQ(g.load_fixture("engine.yaml"), "");
    g.start_play();
    g.tap("mv1");
    const char* items[] = {"bag", "letter", "key1", "key2", "piece1", "piece2", "piece3"};
    for (int i = 0; i < 7; ++i) g.take("h" + std::to_string(i + 1) + "." + items[i]);
    auto lb = g.find("invMc.Lbtn");
    g.stage->pointer_move(g.centre(lb));
    g.frames(4);  // 40 px of scroll
    g.stage->pointer_move({400, 200});
    EXPECT_NEAR(g.game().strip_target(), -40, 0.01);
    // Going from seven items to six shrinks the range from -100 to 0, so a target of -40 can no
    // longer stand.
    g.game().remove_inv_item("piece3");
    g.wait(600);
    EXPECT_EQ(g.game().strip_target(), 0);
    // The target jumps to 0 at once, while the strip needs frames to follow it.
    g.frames(60);
    EXPECT_NEAR(g.game().strip()->x - 65, 0, 0.01);
}
