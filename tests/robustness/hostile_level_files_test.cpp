// Hostile level files (kept under fixtures/level-files, also the fuzzer's
// seeds): each is refused quickly, before it costs time or memory, with the
// file, the line and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/level_movie.h"
#include "platform/log.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "robust_rig.h"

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

}  // namespace
