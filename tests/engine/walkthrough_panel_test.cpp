// The walkthrough panel: sliding in and out, and the thumb that scrolls the
// masked content between the track's ends.
#include "harness.h"

using namespace enginetest;

namespace {

struct Walk : ::testing::Test {
    Host h;
    platform::DisplayPtr panel, thumb, track, content, window;
    void SetUp() override {
        ASSERT_EQ(h.load_fixture("engine.yaml"), "");
        h.start_play();
        panel = h.find("walk");
        thumb = panel->child("thumb");
        track = panel->child("track");
        content = panel->child("content");
        window = panel->child("window");
    }
    void drag_thumb_to(double stage_y) {
        platform::Point at = h.centre(thumb);
        h.stage->pointer_move(at);
        h.stage->pointer_down(at);
        h.stage->pointer_move({at.x, stage_y});
        h.stage->pointer_up({at.x, stage_y});
    }
    double range() { return content->own_rect.h - window->own_rect.h; }
};

}  // namespace

TEST_F(Walk, SlidesInAndOut) {
    EXPECT_EQ(panel->x, -700);
    h.tap("walkthrough");
    h.wait(600);
    EXPECT_EQ(panel->x, 0);
    h.tap("walk.closeBtn");
    h.wait(600);
    EXPECT_EQ(panel->x, -700);
}

TEST_F(Walk, ThumbScrollsTheContentWithinTheTrack) {
    h.tap("walkthrough");
    h.wait(600);
    ASSERT_GT(range(), 0);
    double top = track->y, bottom = track->y + track->own_rect.h;
    struct Case {
        double pointer_y;  // where the pointer goes, relative to the thumb's press point
        double thumb_y;
        double content_y;
    };
    double grab = h.centre(thumb).y - thumb->y;  // pointer offset inside the thumb
    for (Case c : {Case{-500, top, window->y}, Case{2000, bottom, window->y - range()},
                   Case{(top + bottom) / 2 + grab, (top + bottom) / 2, window->y - range() / 2},
                   Case{top + grab, top, window->y}}) {
        SCOPED_TRACE(c.pointer_y);
        drag_thumb_to(c.pointer_y);
        EXPECT_NEAR(thumb->y, c.thumb_y, 0.01);
        EXPECT_NEAR(content->y, c.content_y, 0.01);
    }
    drag_thumb_to(2000);
    // The window masks the content wherever it scrolled to.
    platform::Rect mask = content->mask.value();
    EXPECT_NEAR(mask.y + content->y, window->y, 0.01);
    // Closing and opening keeps the scroll position.
    h.tap("walk.closeBtn");
    h.wait(600);
    h.tap("walkthrough");
    h.wait(600);
    EXPECT_NEAR(thumb->y, bottom, 0.01);
    // After the release, pointer moves no longer scroll.
    h.stage->pointer_move({10, 10});
    EXPECT_NEAR(thumb->y, bottom, 0.01);
}
