// Pimsley, beyond its playthrough: its two item views exclude each other, and
// the tackle box's gate is the logbook or the stove together with the chart.
#include <string>
#include <vector>

#include "level_session.h"

namespace {

using leveltest::LevelSession;

constexpr const char* kLevel = "04-pimsley";

TEST(Pimsley, InsideTheIronViewTheCoconutIsDraggedAndClosingEarlyGivesTheIronBack) {
    LevelSession s(kLevel);
    s.run("visit p5");
    s.run("tap holder_iron1.iron1");
    s.run("visit p11");
    s.run("tap holder_coconut.coconut");
    s.run("tap invMc.mc.iron1");
    ASSERT_EQ(s.label(), "p8");
    // A refused tap shows in three ways: the label stays p8, the dropfail sound is heard and the
    // coconut is still in the bar.
    s.run("tap invMc.mc.coconut");
    EXPECT_EQ(s.label(), "p8") << "an item view does not open inside another";
    s.run("expect sound dropfail");
    s.run("expect shows invMc.mc.coconut");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p11");
    s.run("expect shows invMc.mc.iron1");
    EXPECT_TRUE(s.in_bar("iron1"));
}

TEST(Pimsley, TackleBoxOpensOnlyOnceItsTwoGateViewsHaveBeenSeen) {
    struct Case {
        std::vector<std::string> visits;
        bool opens;
    };
    // Both opening cases contain p21, with p20 and p12 standing in for each other. p21 and p20 are
    // also tried alone, to show that one view is not enough.
    const std::vector<Case> cases{
        {{"p21"}, false},
        {{"p20"}, false},
        {{"p20", "p21"}, true},
        {{"p12", "p21"}, true},
    };
    for (const auto& c : cases) {
        // A new session for each case, so rooms seen in one cannot count towards the next.
        LevelSession s(kLevel);
        std::string seen;
        for (const auto& v : c.visits) {
            s.run("visit " + v);
            seen += v + " ";
        }
        s.run("visit p22");
        // The dials get the same taps in every case, so only the visits can make check3 differ.
        for (auto [dial, n] : std::vector<std::pair<int, int>>{{1, 3}, {2, 1}, {3, 2}, {4, 1}})
            s.run("tap lock_four.b" + std::to_string(dial) + " " + std::to_string(n));
        EXPECT_EQ(s.var()["check3"], c.opens) << "after seeing " << seen;
    }
}

}  // namespace
