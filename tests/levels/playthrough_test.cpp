// Every level that has a scripted playthrough (levels/NN-name/playthrough.play)
// is played by it from its title screen to its score, on the virtual clock.
// A later level adds only its script. Screenshots taken by `shot` land under
// the build folder (screenshots/levels/); without the renderer `shot` does
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/headless_host.h"
#include "level_list.h"
#ifdef ESCAPE_HAVE_RENDER
#include "app/render/shot_command.h"
#endif

namespace {

namespace fs = std::filesystem;

class Playthrough : public ::testing::TestWithParam<std::string> {};

TEST_P(Playthrough, PlaysFromTheTitleToTheScore) {
    const fs::path script = fs::path(ESCAPE_SOURCE_DIR) / "levels" / GetParam() / "playthrough.play";
    app::HeadlessHost host;
#ifdef ESCAPE_HAVE_RENDER
    app::register_shot_command(host.player());
#else
    host.player().add_command("shot", [](app::ScriptPlayer&, const std::vector<std::string>&) { return std::string(); });
#endif
    auto failure = host.player().run_file(script.string());
    ASSERT_FALSE(failure) << failure->describe();
}

INSTANTIATE_TEST_SUITE_P(Levels, Playthrough, ::testing::ValuesIn(leveltest::level_dirs_with("playthrough.play")),
                         leveltest::level_test_name);

}  // namespace
