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

// Texts and mappings' keys sit in a table beside the verified tree; a tree
// that verifies but whose table entries point anywhere is refused or read as
// a fault of the field, never read outside the file.
TEST(CompiledLevel, ForgedTablesAreNotReadOutsideTheFile) {
    struct Case {
        const char* what;
        std::uint64_t text = 0;               // the value's place in the table
        std::vector<std::uint32_t> text_at{5, 2, 1};  // words 0..2: line, offset, size
        std::int64_t map = 3;                 // the mapping's place in the table
        std::vector<std::uint32_t> map_at{3, 1, 0, 0};  // words 3..: line, n, names, key order
        std::string names = std::string("a\0x\0", 4);
        bool cut = false;  // the table ends inside a word
        bool refused = false;
        bool is_mapping = true;
        std::string read = "a=x";
    };
    const std::vector<Case> cases = {
        {.what = "sound"},
        {.what = "mapping past the table", .map = 1000, .is_mapping = false},
        {.what = "negative mapping place", .map = -1, .is_mapping = false},
        {.what = "size unlike the values", .map_at = {3, 2, 0, 0}, .is_mapping = false},
        {.what = "size past the table", .map_at = {3, 0x40000000, 0, 0}, .is_mapping = false},
        {.what = "name past the names", .map_at = {3, 1, 99, 0}, .read = "=x"},
        {.what = "slot past the values", .map_at = {3, 1, 0, 7}},
        {.what = "text past the table", .text = 1000, .read = "a=?"},
        {.what = "text past the names", .text_at = {5, 3, 2}, .read = "a=?"},
        {.what = "text running over the names", .text_at = {5, 2, 0xFFFFFFFF}, .read = "a=?"},
        {.what = "names without an end", .names = "a", .refused = true},
        {.what = "table cut inside a word", .cut = true, .refused = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string table;
        for (const auto* words : {&c.text_at, &c.map_at})
            for (std::uint32_t w : *words)
                for (int i = 0; i < 4; ++i) table.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
        if (c.cut) table.pop_back();
        flexbuffers::Builder b;
        b.Vector([&] {
            b.Vector([&] {
                b.UInt(engine::DataNode::kTextBase + c.text);
                b.Int(c.map);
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
        root.each([&](std::string_view k, const engine::DataNode& v) {
            read += std::string(k) + "=" + (v.is_scalar() ? v.as_string() : "?");
        });
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(root.has("a"), std::string_view(c.what) == "sound" || c.read == "a=?");
        EXPECT_EQ(root.line(), 3);
        try {
            root.need("zz");
            ADD_FAILURE() << "no fault";
        } catch (const engine::LevelError& e) {
            EXPECT_NE(std::string(e.what()).find("t.yaml:3: zz: missing field"), std::string::npos) << e.what();
        }
    }
}

// A level's caps on clips and frames hold for the whole level whether or not
// the file is proven: a proven file's rooms are read one at a time, yet all
// of them together build no more than one level may.
TEST(CompiledLevel, TheLevelsCapsHoldForTheWholeLevelWhenProven) {
    // Two hubs of `clips` clips each; each clip has `frames` frames, given
    // by its "frames" or by a label on its last frame.
    auto level = [](int clips, int frames, bool by_label) {
        std::string y = "level: 1\nname: Caps\nhubs: [p1, p2]\nrooms:\n";
        for (const char* room : {"p1", "p2"}) {
            y += std::string("  ") + room + ":\n    type: hub\n    clips:\n";
            for (int i = 0; i < clips; ++i)
                y += "      - {name: c" + std::to_string(i) +
                     (by_label ? ", labels: {" + std::to_string(frames) + ": end}}\n"
                               : ", frames: " + std::to_string(frames) + "}\n");
        }
        return y;
    };
    struct Case {
        const char* what;
        std::string yaml;
        std::string says;  // "": loads
    };
    const Case cases[] = {
        {"clips within the cap", level(2500, 1, false), ""},
        {"clips over it", level(2501, 1, false), "more than 5000 clips in the level"},
        {"frames within the cap", level(10, 10000, false), ""},
        {"frames over it", level(11, 10000, false), "more than 200000 frames in the level's clips"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string compiled = engine::compile_data(c.yaml, "levels/caps.yaml");
        for (const std::string& bytes : {compiled, engine::mark_proven(compiled)}) {
            const std::string err = load_text(bytes, "movies/level-1");
            if (c.says.empty()) {
                EXPECT_EQ(err, "");
            } else {
                EXPECT_NE(err.find("levels/caps.yaml:"), std::string::npos) << err;
                EXPECT_NE(err.find(c.says), std::string::npos) << err;
            }
        }
    }

    // Frames only the clips' reading finds (labels here) are counted as each
    // room is read: the room that would pass the level's cap shows without
    // its clips, with the fault logged.
    const std::string compiled = engine::compile_data(level(11, 10000, true), "levels/caps.yaml");
    ASSERT_NE(load_text(compiled, "movies/level-1").find("more than 200000 frames"), std::string::npos);
    std::string log;
    auto old = platform::set_log_sink([&](platform::LogLevel, const std::string& m) { log += m + "\n"; });
    Host h;
    ASSERT_EQ(h.load_text(engine::mark_proven(compiled), "movies/level-1"), "");
    h.game().goto_hub("p1");
    h.frames(1);
    h.game().goto_hub("p2");
    h.frames(1);
    platform::set_log_sink(old);
    EXPECT_EQ(log.find("room p1 shown without"), std::string::npos) << log;
    EXPECT_NE(log.find("room p2 shown without its clips: levels/caps.yaml:"), std::string::npos) << log;
    EXPECT_NE(log.find("more than 200000 frames in the level's clips"), std::string::npos) << log;
}
