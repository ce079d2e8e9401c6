// Drummet B, beyond its playthrough: the orange chest wants all three of its
// clue views seen, and any one or two of them leave it shut on the right code.
#include <string>
#include <vector>

#include "level_session.h"

namespace {

using leveltest::LevelSession;

constexpr const char* kLevel = "19-drummet-b";

void set_orange_code(LevelSession& s) {
    s.run("visit p7");
    s.run("tap xzcxc_8.b1 4");
    s.run("tap xzcxc_8.b2 5");
    s.run("tap xzcxc_8.b3 1");
    s.run("tap xzcxc_8.b4 2");
}

TEST(DrummetB, OrangeChestOpensOnlyWithItsThreeClueViewsSeen) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"p4"}, {"p5", "p6"}, {"p4", "p6"}, {"p4", "p5"}, {"p4", "p5", "p6"}};
    for (const auto& seen : cases) {
        LevelSession s(kLevel);
        for (const auto& v : seen) s.run("visit " + v);
        set_orange_code(s);
        EXPECT_EQ(s.var()["check4"], seen.size() == 3) << seen.size() << " clue views seen";
    }
}

}  // namespace
