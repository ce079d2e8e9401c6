// Hostile level files (kept under fixtures/level-files, also the fuzzer's
// seeds): each is refused quickly, before it costs time or memory, with the
// file, the line and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/level_movie.h"
#include "fuzz/hostile_trees.h"
#include "platform/log.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "robust_rig.h"
#include "shell/hint_book.h"
#include "shell/level_source.h"
#include "shell/settings.h"

namespace fs = std::filesystem;

namespace {

std::string load_error(const std::string& path) {
    auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    platform::RecordingSound sound;
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    auto r = engine::load_level_movie(path, services);
    return r.ok() ? "" : r.error;
}

TEST(HostileLevelFiles, AreRefusedWithTheirLineAndWhatIsWrong) {
    robust::LogCatcher log;
    struct Case {
        const char* file;
        int line;
        const char* says;
    };
    for (Case c : {Case{"alias-cycle.yaml", 8, "aliases (*name) are not allowed"},
                   Case{"alias-bomb.yaml", 9, "aliases (*name) are not allowed"},
                   Case{"range-bomb.yaml", 5, "more than 2000 flags and numbers declared"},
                   Case{"frame-bomb.yaml", 28, "more than 200000 frames in the level's clips"},
                   Case{"deep-nesting.yaml", 5, "nested more than 64 levels deep"},
                   Case{"nul-byte.yaml", 3, "a NUL byte: a data file is text"}}) {
        SCOPED_TRACE(c.file);
        log.clear();
        std::string path = (fs::path(ESCAPE_TEST_DIR) / "fixtures" / "level-files" / c.file).string();
        std::string err = load_error(path);
        EXPECT_NE(err.find(path + ":" + std::to_string(c.line) + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_TRUE(log.has("level refused: " + err)) << err;
    }
}

TEST(HostileLevelFiles, AFolderOrAHugeFileIsRefusedByNameBeforeItIsRead) {
    robust::TempDir tmp("hostile");
    ASSERT_FALSE(tmp.path().empty());
    const fs::path& dir = tmp.path();
    fs::create_directories(dir / "level.yaml");
    std::string err = load_error((dir / "level.yaml").string());
    EXPECT_NE(err.find("level.yaml: is a folder, not a data file"), std::string::npos) << err;

    // 100 MB of a comment: refused by its size alone.
    fs::path huge = dir / "huge.yaml";
    {
        std::ofstream out(huge, std::ios::binary);
        std::string block(1 << 20, '#');
        for (int i = 0; i < 100; ++i) out << block;
    }
    err = load_error(huge.string());
    EXPECT_NE(err.find("huge.yaml: file is 104857600 bytes; a data file is at most 512 KB"), std::string::npos) << err;
}

// Compiled files whose checksums hold but whose trees share one vector among
// many, share down a long chain, hold themselves, hold too many nodes or
// reach the size cap: each is refused, without walking what it shares,
// through every path that reads a compiled file (a level opened on its own
// as `escape --level` does, the level select's movie, the user's settings
// file and the hint book), and the game goes on with what it had.
TEST(HostileLevelFiles, CompiledTreesThatShareOrHoldTooMuchAreRefusedOnEveryPath) {
    robust::TempDir tmp("hostile-trees");
    ASSERT_FALSE(tmp.path().empty());
    robust::LogCatcher log;
    auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    platform::RecordingSound sound;
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    const fs::path shipped = fs::path(ESCAPE_DATA_DIR) / "settings.data";
    const shell::Settings defaults = shell::load_settings(shipped, {});
    for (const auto& t : fuzz::hostile_trees()) {
        SCOPED_TRACE(t.name);
        const fs::path file = tmp.path() / "level-7";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(t.bytes.data(), static_cast<std::streamsize>(t.bytes.size()));
        }
        const std::string says = t.name == "over-the-size-cap" ? "bytes; a data file is at most"
                                                                  : "compiled data file is damaged";
        const std::string err = load_error(file.string());
        EXPECT_NE(err.find(file.string() + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(says), std::string::npos) << err;

        shell::MovieFolder folder(tmp.path(), services);
        std::string error;
        EXPECT_FALSE(folder.load_now(7, error));
        EXPECT_EQ(error, err);

        log.clear();
        const shell::Settings s = shell::load_settings(shipped, file);
        EXPECT_EQ(s.store_page, defaults.store_page);
        EXPECT_EQ(s.walkthroughs, defaults.walkthroughs);
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [&](const std::string& l) { return l.find(says) != std::string::npos; }),
                  1);
        EXPECT_TRUE(log.has("settings: " + err + "; the file is ignored")) << err;

        log.clear();
        const shell::HintBook book = shell::load_hint_book(file);
        EXPECT_TRUE(book[1].empty());
        EXPECT_TRUE(log.has("hints: " + err + "; no hints are offered")) << err;
    }
}

}  // namespace
