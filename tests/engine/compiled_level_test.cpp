// The compiled form the build ships: faults found while loading it still name
// the YAML file and line, and a damaged, truncated or foreign file is refused
// with a clear line and never half-loaded.


#include "engine/data_file.h"
#include "harness.h"
#include "platform/log.h"

using namespace enginetest;

namespace {

std::string load_text(const std::string& bytes, const std::string& name) {
    Host h;
    engine::EngineServices services{h.scheduler, *h.stage, h.sound, nullptr, ""};
    auto r = engine::load_level_movie_text(bytes, name, services);
    if (r.ok()) r.movie->unload();
    return r.ok() ? "" : r.error;
}

}  // namespace

TEST(CompiledLevel, FaultsNameTheYamlFileAndLineAsTheYamlDoes) {
    for (const char* file : {"unknown_kind.yaml", "undeclared_flag.yaml", "missing_target.yaml", "wrong_type.yaml",
                             "missing_room.yaml"}) {
        SCOPED_TRACE(file);
        const std::string source = "levels/" + std::string(file);
        const std::string text = read_text(fixture_path(file));
        std::string from_yaml = load_text(text, source);
        ASSERT_NE(from_yaml, "");
        // Compiled under its source name, loaded from the movies folder.
        std::string from_compiled = load_text(engine::compile_data(text, source), "movies/level-9");
        EXPECT_EQ(from_compiled, from_yaml);
    }
    EXPECT_EQ(load_text(engine::compile_data(read_text(fixture_path("mini.yaml")), "mini.yaml"), "level-9"), "");
}

TEST(CompiledLevel, DamagedTruncatedOrForeignFilesAreRefused) {
    std::string log;
    auto old = platform::set_log_sink([&](platform::LogLevel, const std::string& m) { log += m + "\n"; });
    const std::string good = engine::compile_data(read_text(fixture_path("mini.yaml")), "mini.yaml");
    struct Case {
        std::string bytes, says;
    };
    std::vector<Case> cases;
    for (std::size_t cut : {std::size_t{9}, std::size_t{12}, good.size() / 2, good.size() - 1})
        cases.push_back({good.substr(0, cut), "truncated"});
    cases.push_back({good + "x", "bytes after its end"});
    std::string other = good;
    other[7] = static_cast<char>(engine::kDataFormatVersion + 1);
    cases.push_back({other, "format version"});
    for (std::size_t at = 40; at < good.size(); at += good.size() / 9) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        cases.push_back({flipped, "damaged (checksum mismatch)"});
    }
    // A tree whose checksum holds but whose offsets point outside it.
    std::string tree = good.substr(good.size() - 200);
    for (std::size_t at = 0; at < tree.size(); at += 7) tree[at] = static_cast<char>(0xFF);
    cases.push_back({engine::wrap_compiled(tree, "mini.yaml"), "damaged (its node tree does not check)"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        log.clear();
        std::string err = load_text(c.bytes, "movies/level-9");
        EXPECT_NE(err.find("movies/level-9: compiled data file"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(log.find("level refused: " + err), std::string::npos) << log;
    }
    platform::set_log_sink(old);
}

// A proven file reads a room's clips when the room is first shown; a fault
// there (only a forged proof gets one past the build) is logged with the
// YAML file and line, and the room shows without its clips.
TEST(CompiledLevel, ForgedProofFaultIsLoggedWhenItsRoomIsShown) {
    const std::string text = read_text(fixture_path("unknown_kind.yaml"));
    const std::string compiled = engine::compile_data(text, "levels/unknown_kind.yaml");
    const std::string refused = load_text(compiled, "movies/level-9");
    ASSERT_NE(refused.find("levels/unknown_kind.yaml:52: rooms.p4.clips[0].kind: unknown kind 'Sockett'"),
              std::string::npos)
        << refused;

    std::string log;
    auto old = platform::set_log_sink([&](platform::LogLevel, const std::string& m) { log += m + "\n"; });
    Host h;
    ASSERT_EQ(h.load_text(engine::mark_proven(compiled), "movies/level-9"), "");
    h.game().goto_hub("p2");
    h.frames(1);
    EXPECT_TRUE(h.find("mv2"));
    EXPECT_EQ(log.find("shown without its clips"), std::string::npos) << log;
    h.game().goto_hub("p4");
    h.frames(1);
    EXPECT_NE(log.find("room p4 shown without its clips: " + refused), std::string::npos) << log;
    EXPECT_TRUE(h.find("room_p4"));
    EXPECT_FALSE(h.find("door1"));
    // Shown again: the room is not read (nor logged) twice.
    const std::size_t logged = log.size();
    h.game().goto_hub("p2");
    h.frames(1);
    h.game().goto_hub("p4");
    h.frames(1);
    EXPECT_EQ(log.find("shown without its clips", logged), std::string::npos) << log;
    platform::set_log_sink(old);
}

// Mappings keep their keys in a table beside the verified tree; a tree that
// verifies but whose table entries point anywhere is refused or read as a
// fault of the field, never read outside the file.
TEST(CompiledLevel, ForgedMappingTablesAreNotReadOutsideTheFile) {
    struct Case {
        const char* what;
        std::int64_t index;
        std::vector<std::uint32_t> table;
        std::string names;
        bool refused;     // at read
        bool is_mapping;  // the root reads as a mapping
    };
    const std::string names("a\0", 2);
    const std::vector<Case> cases = {
        {"sound", 0, {3, 1, 0, 0}, names, false, true},
        {"index past the table", 1000, {3, 1, 0, 0}, names, false, false},
        {"negative index", -1, {3, 1, 0, 0}, names, false, false},
        {"size unlike the values", 0, {3, 2, 0, 0}, names, false, false},
        {"size past the table", 0, {3, 0x40000000, 0, 0}, names, false, false},
        {"name past the names", 0, {3, 1, 99, 0}, names, false, true},
        {"slot past the values", 0, {3, 1, 0, 7}, names, false, true},
        {"names without an end", 0, {3, 1, 0, 0}, "a", true, false},
        {"table cut inside a word", 0, {3, 1, 0, 0}, names, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string table;
        for (std::uint32_t w : c.table)
            for (int i = 0; i < 4; ++i) table.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
        if (std::string_view(c.what) == "table cut inside a word") table.pop_back();
        flexbuffers::Builder b;
        b.Vector([&] {
            b.Vector([&] {
                const char text[] = "\x05\0\0\0x";
                b.Blob(text, sizeof text - 1);
                b.Int(c.index);
            });
            b.Blob(table.data(), table.size());
            b.Blob(c.names.data(), c.names.size());
        });
        b.Finish();
        const auto& tree = b.GetBuffer();
        const std::string file = engine::wrap_compiled({reinterpret_cast<const char*>(tree.data()), tree.size()}, "t.yaml");
        engine::DataNode root;
        try {
            root = engine::read_data(file, "t.data");
        } catch (const engine::LevelError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_NE(std::string(e.what()).find("its node tree does not check"), std::string::npos) << e.what();
            continue;
        }
        ASSERT_FALSE(c.refused);
        ASSERT_EQ(root.is_map(), c.is_mapping);
        if (!c.is_mapping) {
            EXPECT_THROW(root.keys(), engine::LevelError);
            continue;
        }
        // Whatever the table says, reads stay on the one value there is.
        std::string read;
        root.each([&](std::string_view k, const engine::DataNode& v) { read += std::string(k) + "=" + v.as_string(); });
        const bool sound = std::string_view(c.what) == "sound" || std::string_view(c.what) == "slot past the values";
        EXPECT_EQ(read, sound ? "a=x" : "=x");
        EXPECT_EQ(root.has("a"), std::string_view(c.what) == "sound");
        EXPECT_EQ(root.line(), 3);
        try {
            root.need("zz");
        } catch (const engine::LevelError& e) {
            EXPECT_NE(std::string(e.what()).find("t.yaml:3: zz: missing field"), std::string::npos) << e.what();
        }
    }
}
