// The banner stands at the top edge, aligned right, over whatever screen is
// showing. On every screen a player meets (the shell's screens and panels,
// and every step of every level's playthrough) no control that takes input
// may lie under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/headless_host.h"
#include "level_list.h"
#include "platform/services.h"

namespace {

namespace fs = std::filesystem;

// What a player taps, and the coin counters a player reads.
bool is_control(const platform::DisplayObject& o) {
    using platform::EventType;
    return o.hand_cursor || o.has_listeners(EventType::press) || o.has_listeners(EventType::click) ||
           o.name == "totmc";
}

double shown_alpha(const platform::DisplayObject& o) {
    double a = 1;
    for (const platform::DisplayObject* p = &o; p; p = p->parent()) a *= p->alpha;
    return a;
}

// Controls a player could reach that the banner covers, by path.
void covered_controls(const platform::DisplayObject& o, const platform::Rect& banner, const platform::Rect& stage,
                      const std::string& path, std::set<std::string>& out) {
    for (const auto& c : o.children()) {
        if (!c || !c->visible) continue;
        std::string p = path.empty() ? c->name : path + "." + c->name;
        if (is_control(*c) && c->shown() && shown_alpha(*c) > 0 && (c->takes_input() || c->name == "totmc")) {
            platform::Rect b = c->stage_bounds();
            bool screen_wide = b.w * b.h >= 0.9 * stage.w * stage.h;  // a catcher, not a control
            if (!screen_wide && b.intersects(banner)) out.insert(p);
        }
        covered_controls(*c, banner, stage, p, out);
    }
}

// Runs the script's lines one by one and collects, after each, what the
// banner would cover; `where` names the script for failures.
std::set<std::string> play_and_check(const std::vector<std::string>& lines, const fs::path& beside,
                                     const std::string& where) {
    app::HeadlessHost host;
    host.player().add_command("shot", [](app::ScriptPlayer&, const std::vector<std::string>&) { return std::string(); });
    auto& stage = *host.player().world().stage;
    const platform::Rect banner = platform::banner_area(stage.stage_width());
    std::set<std::string> covered;
    for (std::string line : lines) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("movie ", 0) == 0 && fs::path(line.substr(6)).is_relative())
            line = "movie " + (beside / line.substr(6)).string();
        std::string e = host.player().run_line(line);
        if (!e.empty()) {
            ADD_FAILURE() << where << ": " << line << ": " << e;
            break;
        }
        std::set<std::string> now;
        covered_controls(stage, banner, stage.area(), "", now);
        for (const auto& c : now)
            if (covered.insert(c).second) ADD_FAILURE() << where << ": after \"" << line << "\" the banner covers " << c;
    }
    return covered;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(Banner, CoversNoControlOfTheShellsScreensAndPanels) {
    const std::string script =
        "app\n"
        "wait 1000\n"
        "wait 4000\n"
        "tap moreGamesOpener\n"
        "tap moregamespanel.close_bt\n"
        "tap play_btnm\n"
        "wait 100\n"
        "tap prevlevel\nwait 600\ntap prevlevel\nwait 600\ntap prevlevel\nwait 600\n"
        "tap nextlevel\nwait 600\ntap nextlevel\nwait 600\ntap nextlevel\nwait 600\ntap nextlevel\nwait 600\n"
        "tap earn_bt\n"
        "tap purchasepanel.mc1\n"
        "wait 4000\n"
        "tap spinPanel.close_bt\n"
        "tap purchasepanel.close_bt\n"
        "tap rewardmc.reward_btn\n"
        "tap reward_coin.reward_no\n"
        "back\n"
        "tap gamesClose_mc.no_btn\n"
        "level 1\n"
        "wait 100\n"
        "visit p13\n"
        "tap optionbt.hint_mc\n"
        "tap hintbox.opt.btnok\n"
        "tap hintboxpanel.close_bt\n"
        "tap optionbt.mc.Menu_bt\n"
        "tap optionPanel.closebt\n"
        "tap walkBtn\n";
    play_and_check(split(script), {}, "shell");
}

class BannerOverLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(BannerOverLevel, CoversNoControlAtAnyStepOfThePlaythrough) {
    const fs::path dir = fs::path(ESCAPE_SOURCE_DIR) / "levels" / GetParam();
    std::ifstream in(dir / "playthrough.play");
    std::stringstream text;
    text << in.rdbuf();
    play_and_check(split(text.str()), dir, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, BannerOverLevel, ::testing::ValuesIn(leveltest::level_dirs_with("playthrough.play")),
                         leveltest::level_test_name);

}  // namespace
