/*
 * Runs text scripts through the player of a HeadlessHost, against a two-frame clip whose button
 * plays a sound and moves the clip on. A script acts by taps and waits and checks what shows,
 * sounds or reads; run_text gives back nothing on success, or a failure with its line and message.
 * The tests cover the waiting of tap, its immediate form, masks and how long a sound counts as
 * heard.
 */
#include <gtest/gtest.h>

#include "app/core/headless_host.h"
#include "platform/clip.h"

using namespace platform;

namespace {

// A tiny two-screen fixture: a button that moves the clip to its second frame.
void build_fixture(app::HeadlessHost& host) {
    auto main = std::make_shared<Clip>("main", 2);
    main->set_label(1, "first");
    main->set_label(2, "second");
    // The factory and the listener inside it keep a reference to the host, so the host must
    // outlive the clip.
    main->add_span({1, 1, [&host] {
                        auto b = std::make_shared<DisplayObject>("go");
                        b->x = 100;
                        b->y = 100;
                        b->own_rect = {0, 0, 60, 30};
                        b->look.shape = Shape::rect;
                        b->add_listener(EventType::press, "go", [&host](Event& e) {
                            host.sound().play("button");
                            auto* clip = e.current_target->parent()->as_clip();
                            // Leaving frame 1 takes away the button whose listener is running, so
                            // the jump is put off until after the press. The raw clip pointer
                            // stays valid because the stage holds the clip.
                            host.scheduler().delay(1, [clip] { clip->goto_and_stop("second"); });
                        });
                        return b;
                    }});
    main->add_span({2, 2, [] {
                        auto t = std::make_shared<TextField>("msg");
                        t->text = "done here";
                        t->own_rect = {0, 0, 100, 20};
                        return t;
                    }});
    // Keeps the clip on frame 1; otherwise it could play on to frame 2 without a press.
    main->set_script(1, [](Clip& c) { c.stop(); });
    host.stage().add_child(main);
}

}  // namespace

TEST(ScriptPlayer, PlaysAScriptThroughInputAndTime) {
    app::HeadlessHost host;
    build_fixture(host);
    // No wait stands between the tap and the check for frame 2, although the jump comes 1 ms after
    // the press, so the player has to move the clock that far itself. The sound no longer counts
    // once the wait has run.
    auto fail = host.player().run_text(R"(
# a comment, then a blank line

expect shows main.go
expect x main.go 100
tap main.go
expect sound button
expect sounds button 1
expect frame main 2
expect hidden main.go
expect text main.msg "done here"
wait 1000
expect !sound button
)");
    EXPECT_FALSE(fail) << fail->describe();
}

TEST(ScriptPlayer, ReportsTheFailingLineWithExpectedAndFound) {
    app::HeadlessHost host;
    build_fixture(host);
    struct Case {
        const char* script;
        int line;
        const char* message_part;
    };
    for (Case c : {Case{"expect frame main 1\nexpect frame main 2\n", 2, "found 1"},
                   Case{"tap main.nothing\n", 1, "never became tappable"},
                   Case{"\n\nfly away\n", 3, "unknown command"},
                   Case{"expect text main.go \"x\"\n", 1, "not a text field"}}) {
        auto fail = host.player().run_text(c.script, "fixture.play");
        // Must be an assertion that ends the test, because the checks below dereference the
        // failure.
        ASSERT_TRUE(fail) << c.script;
        EXPECT_EQ(fail->line, c.line) << c.script;
        EXPECT_NE(fail->message.find(c.message_part), std::string::npos) << fail->describe();
        EXPECT_NE(fail->describe().find("fixture.play:" + std::to_string(c.line)), std::string::npos);
    }
}

TEST(ScriptPlayer, TapWaitsForInputAndRefusesCoveredTargets) {
    app::HeadlessHost host;
    build_fixture(host);
    auto main = host.stage().child("main");
    main->mouse_children = false;  // input switched off
    host.scheduler().delay(500, [main] { main->mouse_children = true; });
    EXPECT_FALSE(host.player().run_text("tap main.go\nexpect frame main 2\n"));
    // The clock shows that tap waited for input to come back at 500 ms rather than pressing at
    // once.
    EXPECT_GE(host.scheduler().now_ms(), 500);

    app::HeadlessHost host2;
    build_fixture(host2);
    auto cover = std::make_shared<DisplayObject>("cover");
    // Spans the whole stage and is added after main, so it lies on top of the button.
    cover->own_rect = {0, 0, 800, 480};
    host2.stage().add_child(cover);
    auto fail = host2.player().run_text("tap main.go\n");
    ASSERT_TRUE(fail);
    EXPECT_NE(fail->message.find("covered"), std::string::npos);
}

TEST(ScriptPlayer, TapNowDoesNotWaitSoAnIgnoredTapCanBeShown) {
    app::HeadlessHost host;
    build_fixture(host);
    auto main = host.stage().child("main");
    main->mouse_children = false;  // a run holds input off
    host.scheduler().delay(500, [main] { main->mouse_children = true; });
    // With "now" the press is made at once and input swallows it: the command itself succeeds, but
    // the frame and the sound stay as they were.
    auto fail = host.player().run_text("tap main.go now\nwait 10\nexpect frame main 1\nexpect !sound button\n");
    EXPECT_FALSE(fail) << fail->describe();
    EXPECT_LT(host.scheduler().now_ms(), 500);
    // Carries the clock past the moment when input is switched on again, so the same command now
    // takes effect.
    fail = host.player().run_text("wait 500\ntap main.go now\nexpect frame main 2\n");
    EXPECT_FALSE(fail) << fail->describe();
    // Still only what is there to see: the button left with frame 1.
    fail = host.player().run_text("tap main.go now\n");
    ASSERT_TRUE(fail);
    EXPECT_NE(fail->message.find("not found"), std::string::npos) << fail->message;
}

TEST(ScriptPlayer, AnObjectOutsideItsParentsMaskIsHidden) {
    // main.go stands at (100, 100) and is 60 x 30.
    struct Case {
        Rect mask;
        bool shows;
    };
    // The button spans x 100 to 160 and y 100 to 130. The second mask starts at (150, 110) and
    // leaves a 10 x 20 corner, which is enough to show; the third starts at x 200 and the fourth
    // ends at x 99, so neither touches it.
    for (Case c : {Case{{0, 0, 800, 480}, true}, Case{{150, 110, 100, 100}, true},
                   Case{{200, 0, 600, 480}, false}, Case{{0, 0, 99, 480}, false}}) {
        app::HeadlessHost host;
        build_fixture(host);
        host.stage().child("main")->mask = c.mask;
        // Gives back the failure text, which is empty when the line holds. Both commands run on
        // each case, so exactly one must fail.
        auto shows = host.player().run_line("expect shows main.go");
        auto hidden = host.player().run_line("expect hidden main.go");
        EXPECT_EQ(shows.empty(), c.shows) << c.mask.x << " " << shows;
        EXPECT_EQ(hidden.empty(), !c.shows) << c.mask.x << " " << hidden;
        if (!c.shows) {
            EXPECT_NE(shows.find("mask"), std::string::npos) << shows;
        }
    }
}

TEST(ScriptPlayer, LookingCommandsKeepTheSoundsOfTheCommandBefore) {
    app::HeadlessHost host;
    build_fixture(host);
    int looks = 0;
    // The empty string reports success. Being passive, the command leaves the tap's sound in place
    // for the check after it, whereas the later wait clears it.
    host.player().add_passive_command("look", [&looks](app::ScriptPlayer&, const std::vector<std::string>&) {
        ++looks;
        return std::string();
    });
    auto fail = host.player().run_text("tap main.go\nlook\nexpect sound button\nwait 10\nexpect !sound button\n");
    EXPECT_FALSE(fail) << fail->describe();
    EXPECT_EQ(looks, 1);
}
