// Box boards: the board restores its box from Var on every entry, finishes
// once the set is complete (also when the view was left mid-run), and the
// carried box shows the placed members. Faulty board data is refused at load.
#include <string>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// p2 holds the three tokens, p3 is the box view.
std::string board_level(const std::string& board_data = "{prefix: token, size: 3}", const std::string& box_parts = "",
                        const std::string& drop_extra = "", const std::string& extra_flags = "") {
    // Empty box_parts selects three default slots, with token k at x = 10 + 60k: 70, 130 and 190,
    // inside the 300-wide box. The text is spliced into the YAML as it is, so a caller's own slots
    // need the same 14-space indentation and a closing line break.
    std::string slots = box_parts;
    if (slots.empty())
        for (int k = 1; k <= 3; ++k)
            slots += "              - {name: token" + std::to_string(k) + ", at: [" + std::to_string(10 + 60 * k) +
                     ", 50, 50, 50], look: {art: fluent/softball}}\n";
    std::string holders;
    // Holder k stands at x = 100k and wraps a part named after its token, which gives the path
    // "h2.token2" that take_tokens uses.
    for (int k = 1; k <= 3; ++k)
        holders += "      - {name: h" + std::to_string(k) + ", kind: ItemHolder, at: [" + std::to_string(100 * k) +
                   ", 100, 60, 60], data: {item: token" + std::to_string(k) + "}, parts: [{name: token" +
                   std::to_string(k) + ", at: [5, 5, 50, 50], look: {art: fluent/softball}}]}\n";
    // extra_flags lands inside the flag list and drop_extra inside the braces of the drop rule, so
    // each must begin with a comma when it is not empty. The box and drops lines keep size 3
    // whatever board_data says, so a faulty size there reaches the board alone.
    return kindtest::hub_level(93, "Box",
                               "\"token{1..3}_taken\", \"token{1..3}_hitted\", seen1, boxmcTaken" + extra_flags, 1) +
           kindtest::closeup(2, holders) +
           "  p3:\n    type: item_view\n    look: {shape: rect, fill: 0x202830}\n    clips:\n"
           "      - name: board6\n        kind: BoxBoard\n        at: [200, 60, 400, 280]\n"
           "        look: {shape: rect, fill: 0x664422}\n        looks: {2: {fill: 0x886633}, 5: {fill: 0xaa8844}}\n"
           "        data: " +
           board_data +
           "\n        parts:\n          - name: boxmc\n            at: [50, 60, 300, 160]\n"
           "            look: {shape: rect, fill: 0x886644}\n            parts:\n" +
           slots + "box: {view: p3, prefix: token, size: 3}\n" +
           "drops:\n  - {room: p3, set: token, size: 3, target: board6.boxmc, state: board6" + drop_extra + "}\n";
}

// Looks the clip up on each call. A new entry builds a new board, so don't hold the reference
// across close_view.
platform::Clip& board(Host& h) { return *h.find("board6")->as_clip(); }

bool slot_shown(Host& h, int k) { return h.find("board6.boxmc.token" + std::to_string(k))->visible; }

// Ends with all three tokens in the bar and the close-up p2 still open; the tests open the box
// view from there.
void take_tokens(Host& h) {
    h.start_play();
    h.tap("mv1");
    for (int k = 1; k <= 3; ++k) h.take("h" + std::to_string(k) + ".token" + std::to_string(k));
}

// Presses a token in the bar and lets go where it was pressed: the box view opens.
void open_with(Host& h, const std::string& item) {
    auto it = h.inv_item(item);
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_TRUE(it) << item;
    auto at = h.centre(it);
    h.stage->pointer_move(at);
    h.stage->pointer_down(at);
    h.stage->pointer_up(at);
    h.wait(600);
    ASSERT_EQ(h.label(), "p3");
}

void close_view(Host& h) {
    h.tap("closebtn");
    h.wait(400);
}

}  // namespace

TEST(BoxBoard, RestoresPlacedSlotsAndTheCarriedBoxShowsThem) {
    Host h;
    ASSERT_EQ(h.load_text(board_level()), "");
    take_tokens(h);
    // Opening the view with a token does not place it, so every slot is still hidden below.
    open_with(h, "token2");
    EXPECT_EQ(board(h).current_frame(), 1);
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(slot_shown(h, k)) << k;
    EXPECT_FALSE(board(h).playing());

    // The middle member goes first, which shows that a slot follows its own flag and not the order
    // of placing.
    h.drag_onto("token2", "board6.boxmc");
    EXPECT_TRUE(h.var()["token2_hitted"]);
    EXPECT_TRUE(slot_shown(h, 2));
    EXPECT_EQ(board(h).current_frame(), 1) << "an incomplete set does not play the board";
    close_view(h);
    // The carried box has children with the slots' names, but it is reached through the bar, since
    // slot_shown reads only the box in the view.
    auto box = h.inv_item("boxmc");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->child("token2")->visible);
    EXPECT_FALSE(box->child("token1")->visible);
    EXPECT_FALSE(h.var()["seen1"]);

    // A fresh board on the next entry shows the same placements from Var.
    open_with(h, "token3");
    EXPECT_FALSE(slot_shown(h, 1));
    EXPECT_TRUE(slot_shown(h, 2));
    EXPECT_FALSE(slot_shown(h, 3));
    EXPECT_EQ(h.inv_item("boxmc"), nullptr) << "the box is in the view, not in the bar";
}

TEST(BoxBoard, TheLastMemberRunsTheBoardToItsFinishedFrame) {
    Host h;
    ASSERT_EQ(h.load_text(board_level()), "");
    take_tokens(h);
    open_with(h, "token1");
    h.drag_onto("token1", "board6.boxmc");
    h.wait(600);
    h.drag_onto("token2", "board6.boxmc");
    h.wait(600);
    h.drag_onto("token3", "board6.boxmc");
    // Read with no wait after the third drop, because game time would move the board past frame 2.
    EXPECT_EQ(board(h).current_frame(), 2);
    EXPECT_TRUE(h.game().input_on()) << "the board switches no input";
    EXPECT_FALSE(h.var()["seen1"]);
    // Three frames from frame 2 reach frame 5, the "end" frame, where seen1 is set.
    h.frames(3);
    EXPECT_EQ(board(h).current_label(), "end");
    EXPECT_FALSE(board(h).playing());
    EXPECT_TRUE(h.var()["seen1"]);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(slot_shown(h, k)) << k;
    close_view(h);
    EXPECT_TRUE(h.var()["boxmcTaken"]);
    ASSERT_TRUE(h.inv_item("boxmc"));

    // Play again: a new game starts with an unseen, empty box.
    h.game().gover_fun();
    h.wait(5);
    h.tap("playAgain");
    EXPECT_FALSE(h.var()["seen1"]);
    EXPECT_FALSE(h.var()["boxmcTaken"]);
    EXPECT_FALSE(h.var()["token3_hitted"]);
}

TEST(BoxBoard, ClosedMidRunTheNextEntryFinishesTheBoard) {
    Host h;
    ASSERT_EQ(h.load_text(board_level()), "");
    take_tokens(h);
    open_with(h, "token1");
    for (int k = 1; k <= 3; ++k) {
        h.drag_onto("token" + std::to_string(k), "board6.boxmc");
        // The last drop gets no waiting time, so the board is still on frame 2 when the view
        // closes.
        h.wait(k < 3 ? 600 : 0);
    }
    ASSERT_EQ(board(h).current_frame(), 2);
    close_view(h);  // before frame 5
    EXPECT_FALSE(h.var()["seen1"]);
    ASSERT_TRUE(h.inv_item("boxmc"));
    // The box is back in the bar already, yet boxmcTaken stays unset until the view is closed on a
    // finished board.
    EXPECT_FALSE(h.var()["boxmcTaken"]);

    // All tokens are used up by now, so the carried box itself opens the view.
    open_with(h, "boxmc");
    EXPECT_EQ(board(h).current_label(), "end") << "a complete set goes straight to the finished box";
    EXPECT_TRUE(h.var()["seen1"]);
    close_view(h);
    EXPECT_TRUE(h.var()["boxmcTaken"]);
    // Exactly one item: the tokens are gone, and closing the view twice has not added a second
    // box.
    EXPECT_EQ(h.game().inventory().size(), 1u);
}

// The flag comes from the drop rule and not from the board's data. With size 3, token4_hitted
// belongs to no member, so only the completed set can raise it.
TEST(BoxBoard, ACompletionFlagOfTheSetRuleIsSetBeforeTheBoardPlays) {
    Host h;
    ASSERT_EQ(h.load_text(board_level("{prefix: token, size: 3}", "", ", complete_flag: token4_hitted", ", token4_hitted")),
              "");
    take_tokens(h);
    open_with(h, "token1");
    for (int k = 1; k <= 3; ++k) {
        h.drag_onto("token" + std::to_string(k), "board6.boxmc");
        if (k < 3) {
            EXPECT_FALSE(h.var()["token4_hitted"]);
        }
        h.wait(600);
    }
    EXPECT_TRUE(h.var()["token4_hitted"]);
    EXPECT_TRUE(h.var()["seen1"]);
}

TEST(BoxBoard, FaultyBoardsAreRefusedWithTheirPlace) {
    struct Case {
        std::string data, slots, expect;
    };
    // Leaves out token3, whose name the error must then quote.
    const std::string two_slots =
        "              - {name: token1, at: [10, 50, 50, 50]}\n              - {name: token2, at: [70, 50, 50, 50]}\n";
    // Sizes 2 and 10 lie just outside the range 3 to 9. The coin case keeps the default token
    // slots, so the first name it looks for, coin1, is missing.
    const Case cases[] = {
        {"{prefix: token, size: 2}", "", "3 to 9"},
        {"{prefix: token, size: 10}", "", "3 to 9"},
        {"{prefix: token, size: 3}", two_slots, "'token3'"},
        {"{prefix: token, size: 3, seen: check1}", "", "seen"},
        {"{prefix: coin, size: 3}", "", "coin1"},
    };
    for (const auto& c : cases) {
        Host h;
        const std::string err = h.load_text(board_level(c.data, c.slots));
        // load_text returns an empty string on success, in which find gives npos, so a faulty
        // board that loads fails here too.
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.data << " -> " << err;
    }
    // Without the seen flag declared the board cannot mark the box finished.
    std::string text = board_level();
    // Cuts the seven characters of ", seen1" with the leading comma, which keeps the flag list
    // well formed. Were the text not found, replace would throw std::out_of_range.
    text.replace(text.find(", seen1"), 7, "");
    Host h;
    EXPECT_NE(h.load_text(text).find("seen1"), std::string::npos);
}
