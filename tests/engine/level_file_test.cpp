// Damaged level files are refused with the file, the line and the field, and
// never half-loaded; good files load afresh each time.
#include "engine/data_file.h"
#include "engine/level_loader.h"
#include "harness.h"

using namespace enginetest;

namespace {

// Counts the line breaks before the first match and adds one: in "a\nb\nc" the needle "c" has two
// before it and gives 3. Only the first match counts, so a marker must not occur earlier in the
// file. A missing needle gives -1, which turns the expected place into one that no real line
// matches.
int line_of(const std::string& text, const std::string& needle) {
    auto pos = text.find(needle);
    if (pos == std::string::npos) return -1;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
}

}  // namespace

TEST(LevelFile, DamagedFilesNameTheirPlace) {
    struct Case {
        const char* file;
        const char* marker;  // text on the faulty line
        const char* says;
    };
    // The syntax case has an empty marker, so its line is left open and only the file name and
    // message are checked. The others name text on the faulty line, which keeps the test right
    // when lines are added above it in the fixture.
    for (Case c : {Case{"bad_syntax.yaml", "", "bad syntax"},
                   Case{"unknown_kind.yaml", "kind: Sockett", "unknown kind 'Sockett'"},
                   Case{"undeclared_flag.yaml", "visited: check7", "undeclared flag 'check7'"},
                   Case{"missing_target.yaml", "target: door9", "no clip 'door9' stands in room p4"},
                   Case{"wrong_type.yaml", "frames: fourteen", "expected a whole number"},
                   Case{"missing_room.yaml", "to: p14", "no room 'p14'"}}) {
        SCOPED_TRACE(c.file);
        Host h;
        std::string err = h.load_fixture(c.file);
        EXPECT_FALSE(h.movie);
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        std::string text = read_text(fixture_path(c.file));
        // An empty marker is just the closing null character, which reads as false here.
        if (*c.marker) {
            int line = line_of(text, c.marker);
            EXPECT_NE(err.find(std::string(c.file) + ":" + std::to_string(line) + ":"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find(std::string(c.file) + ":"), std::string::npos) << err;
        }
        EXPECT_TRUE(h.loader_anim->visible);  // nothing reached the display
    }
}

// Every case starts from the same good file and swaps one piece of text, so the message found must
// come from that one change.
TEST(LevelFile, FieldFaultsAreCaught) {
    const std::string base = read_text(fixture_path("mini.yaml"));
    struct Case {
        std::string from, to, says;
    };
    // Some faults lie away from the edit. Removing "gem{1..2}_taken" takes away the declarations
    // of gem1_taken and gem2_taken, and the complaint then comes from a place that still uses
    // gem1_taken.
    for (const Case& c : std::vector<Case>{
             {"name: Mini", "name: Mini\ncolour: red", "unknown field 'colour'"},
             {"type: closeup\n    back: p1", "type: cellar\n    back: p1", "unknown room type 'cellar'"},
             {"{name: mv1, to: p3,", "{name: hot1, to: p3,", "hotspots are named mvN or zoom1"},
             {"    - gem{1..2}_taken\n", "", "undeclared flag 'gem1_taken'"},
             {"ending: {offer: key1}", "ending: {offer: key2}", "undeclared flag 'key2_taken'"},
             {"from: start, input_off", "from: begin, input_off", "begin"},
             {"- {room: p5, item: key1, target: door1}", "- {room: p5, item: key1, target: door1, when_label: zz}",
              "no label 'zz'"},
             {"at: [200, 200, 60, 60]", "at: [200, 200, 60]", "expected [x, y, w, h]"},
             {"look: {shape: rect, fill: 0x5a4a3a}", "look: {shape: hexagon}", "unknown shape 'hexagon'"},
             {"- check{1..2}", "- check{1..x}", "malformed name range"},
             {"instructions: [", "picture: game/anvil, instructions: [", "a level's picture is a fluent/<icon>"},
             {"instructions: [", "picture: fluent/Old_House, instructions: [", "holds only a-z, 0-9 and '-'"},
             {"instructions: [", "picture: [fluent/house], instructions: [", "expected"}}) {
        SCOPED_TRACE(c.says);
        // Stops the case if the fixture no longer holds the text; replace would otherwise be given
        // npos and throw out_of_range.
        ASSERT_NE(base.find(c.from), std::string::npos) << c.from;
        std::string text = base;
        text.replace(text.find(c.from), c.from.size(), c.to);
        Host h;
        std::string err = h.load_text(text, "case.yaml");
        EXPECT_FALSE(h.movie);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the file name.
        EXPECT_EQ(err.rfind("case.yaml:", 0), 0u) << err;
    }
}

// The level select reads a level's name and house picture without building
// the level, from YAML and from the compiled form alike, with the same checks.
TEST(LevelFile, TheCardGivesTheNameAndHousePicture) {
    const std::string base = read_text(fixture_path("mini.yaml"));
    std::string with = base;
    // 15 is the length of "instructions: [", which is put back at the end of the new text. The
    // picture therefore goes in front of it on the same line, and later lines keep their numbers.
    with.replace(with.find("instructions: ["), 15, "picture: fluent/house-with-garden, instructions: [");
    // A level without a picture is valid and its card gives an empty one.
    for (const auto& [text, picture] : {std::pair{base, std::string()}, std::pair{with, std::string("fluent/house-with-garden")}}) {
        for (bool compiled : {false, true}) {
            // read_data is given either the YAML text or the bytes compile_data makes from it, and
            // the card must come out the same.
            std::string bytes = compiled ? engine::compile_data(text, "mini.yaml") : text;
            auto card = engine::read_level_card(engine::read_data(bytes, "mini.yaml"));
            EXPECT_EQ(card.name, "Mini");
            EXPECT_EQ(card.picture, picture);
        }
        Host h;
        ASSERT_EQ(h.load_text(text, "mini.yaml"), "");
        // The full load must agree with the card, since both read the same field.
        EXPECT_EQ(h.movie->data().picture, picture);
    }
    std::string bad = base;
    bad.replace(bad.find("instructions: ["), 15, "picture: kit/wardrobe, instructions: [");
    try {
        engine::read_level_card(engine::read_data(bad, "bad.yaml"));
        // Reached only when no error is thrown, so a picture that is wrongly accepted fails the
        // test.
        ADD_FAILURE() << "a kit piece taken for a house picture";
    } catch (const engine::LevelError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.yaml:4:"), std::string::npos) << e.what();
    }
}

// Where a lock's clue is read: a name that points nowhere is a fault where it
// is written, not a surprise in the clue check.
TEST(LevelFile, ClueEntriesNameRealLocksAndViews) {
    const std::string base = read_text(fixture_path("mini.yaml"));
    struct Case {
        std::string clues, says;  // says "" for a file that loads
    };
    // A lock has either parts or a reason under none: giving both is refused, and so are an empty
    // reason, an empty parts list and a second entry for the same lock. The lock must be a small
    // clip in the named room, while the things under shows must stand in the view and the dials
    // must be parts of the lock.
    for (const Case& c : std::vector<Case>{
             {"  - {lock: p4/door1, parts: [{view: p3, shows: [holder1, holder2.gem2]}]}", ""},
             {"  - {lock: p4/door1, by: fill, none: \"two gems, seen in the study\"}", ""},
             {"  - {lock: door1, none: x}", "a lock is named as room/path"},
             {"  - {lock: p4/door7, none: x}", "no small clip 'door7' in p4"},
             {"  - {lock: p3/holder1.gem1, none: x}", "no small clip 'holder1.gem1' in p3"},
             {"  - {lock: p4/door1, none: \"\"}", "say why"},
             {"  - {lock: p4/door1, none: x, parts: [{view: p3, shows: [holder1]}]}", "needs no reason"},
             {"  - {lock: p4/door1, parts: []}", "at least one part"},
             {"  - {lock: p4/door1, parts: [{view: p9, shows: [holder1]}]}", "no room 'p9'"},
             {"  - {lock: p4/door1, parts: [{view: p3, shows: [holder1.gem9]}]}", "no 'holder1.gem9' in p3"},
             {"  - {lock: p4/door1, parts: [{view: p3, shows: [holder1], dials: [b1]}]}", "no part 'b1' in door1"},
             {"  - {lock: p4/door1, parts: [{view: p3, shows: [holder1], frame: 0}]}", "frames count from 1"},
             {"  - {lock: p4/door1, by: colour, none: x}", "by glyph (the default) or by fill"},
             {"  - {lock: p4/door1, none: x}\n  - {lock: p4/door1, none: y}", "given twice"},
             {"  - {lock: p4/door1, none: x, hint: y}", "unknown field 'hint'"}}) {
        SCOPED_TRACE(c.clues);
        Host h;
        // The clues are added at the end of the good file as a new top-level key, so the rest of
        // the level is valid in every case.
        std::string err = h.load_text(base + "clues:\n" + c.clues + "\n", "case.yaml");
        if (c.says.empty()) {
            EXPECT_TRUE(h.movie) << err;
            continue;
        }
        EXPECT_FALSE(h.movie);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

// An item view or the box view in a room that shows no close button would
// keep the viewed item hidden for good.
TEST(LevelFile, ItemViewsStandInItemViewRooms) {
    const std::string base = read_text(fixture_path("engine.yaml"));
    struct Case {
        std::string from, to;
        bool loads;
    };
    // The rule depends on how the view closes as well as on its type. With close: reshow a final
    // room is refused, and the third case shows that an item_view room is still accepted with
    // close: none.
    for (const Case& c : std::vector<Case>{
             {"  p10:\n    type: item_view", "  p10:\n    type: closeup", false},
             {"  p9:\n    type: item_view", "  p9:\n    type: closeup", false},
             {"{item: bag, view: p10, close: reshow}", "{item: bag, view: p10, close: none}", true},
             {"  p10:\n    type: item_view", "  p10:\n    type: final", false}}) {
        SCOPED_TRACE(c.to);
        ASSERT_NE(base.find(c.from), std::string::npos) << c.from;
        std::string text = base;
        text.replace(text.find(c.from), c.from.size(), c.to);
        Host h;
        std::string err = h.load_text(text, "case.yaml");
        if (c.loads) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find("is not of type item_view"), std::string::npos) << err;
            EXPECT_EQ(err.rfind("case.yaml:", 0), 0u) << err;
        }
    }
    // A view the level ends in may also be a final room.
    std::string text = base;
    // Both edits are needed: the final type alone is refused in the last case above, because that
    // view still closes with reshow. 37 and 26 are the lengths of the texts being replaced.
    text.replace(text.find("{item: bag, view: p10, close: reshow}"), 37, "{item: bag, view: p10, close: none}");
    text.replace(text.find("  p10:\n    type: item_view"), 26, "  p10:\n    type: final");
    Host h;
    EXPECT_EQ(h.load_text(text, "case.yaml"), "");
}

// Both loads share one Host, so a flag, timer or clip left behind by the first level would show up
// in the second.
TEST(LevelFile, EachLoadStartsFromTheDeclaredValues) {
    Host h;
    ASSERT_EQ(h.load_fixture("mini.yaml"), "");
    h.start_play();
    h.tap("mv1");
    // Changes a flag from its declared value, so the check after the second load has something to
    // prove.
    h.take("holder1.gem1");
    EXPECT_TRUE(h.var()["gem1_taken"]);
    // Unloading has to detach the root, stop the music and cancel what is scheduled while the
    // movie object itself still exists; that is why root() can still be asked for its parent
    // afterwards.
    h.movie->unload();
    EXPECT_FALSE(h.movie->root()->parent());
    EXPECT_FALSE(h.sound.music_playing());
    std::size_t pending = h.scheduler.pending_count();
    EXPECT_EQ(pending, 0u);  // the clock interval and every delay ended with the level
    h.movie.reset();
    ASSERT_EQ(h.load_fixture("mini.yaml"), "");
    EXPECT_EQ(h.label(), "start");
    EXPECT_FALSE(h.var()["gem1_taken"]);
    EXPECT_FALSE(h.var()["check1"]);
}

// Goes through the two calls that take a path, where the other tests hand over text. Both report
// trouble as a message, and check_level_file returns an empty one for a good file without needing
// a stage, scheduler or sound.
TEST(LevelFile, MissingFileIsRefused) {
    Host h;
    engine::EngineServices services{h.scheduler, *h.stage, h.sound, nullptr, ""};
    auto r = engine::load_level_movie(fixture_path("no-such-level.yaml"), services);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("cannot open"), std::string::npos);
    EXPECT_EQ(engine::check_level_file(fixture_path("mini.yaml")), "");
    EXPECT_NE(engine::check_level_file(fixture_path("unknown_kind.yaml")), "");
}

TEST(LevelFile, EveryTruncationLoadsOrNamesItsFault) {
    // A file cut short anywhere (a failed copy, a full disk) never crashes the loader.
    const std::string text = read_text(fixture_path("mini.yaml"));
    Host h;
    int refused = 0;
    // Cuts at 0, 7, 14 and so on, a sample of lengths that starts with the empty file.
    for (std::size_t cut = 0; cut < text.size(); cut += 7) {
        engine::EngineServices services{h.scheduler, *h.stage, h.sound, nullptr, ""};
        auto r = engine::load_level_movie_text(text.substr(0, cut), "cut.yaml", services);
        if (r.ok()) {
            // The scheduler and stage are shared by all the cuts, so a level that loads is
            // unloaded before the next one is tried.
            r.movie->unload();
            continue;
        }
        ++refused;
        // Only the file name is required at the front; unlike the damaged fixtures, no line is
        // checked.
        EXPECT_EQ(r.error.rfind("cut.yaml", 0), 0u) << r.error;
    }
    // Guards against a loader that accepts everything, with which the loop would pass without
    // testing a single message.
    EXPECT_GT(refused, 0);
}

// Numbers read the same whatever form they take: decimal, colour, fraction
// or the rarer spellings the general reader takes; every scalar still gives
// back its own text and line, however the compiled tree holds it.
TEST(LevelFile, NumbersReadInEveryForm) {
    struct Case {
        const char* text;
        bool whole;      // reads as a whole number
        double value;    // as a number (whole or not)
        bool number;     // reads as a number at all
    };
    // Whole numbers run from -2147483647 to 2147483647. One step past either end, -2147483648
    // included, still reads as a number but not as a whole one. Leading zeros stay decimal, so 007
    // is 7. A colour written with # needs quotes, because YAML would take a bare # after a space
    // as the start of a comment.
    const Case cases[] = {
        {"12", true, 12, true},         {"-7", true, -7, true},           {"007", true, 7, true},
        {"0", true, 0, true},           {"0x1F", true, 31, true},         {"0XaB", true, 171, true},
        {"'#ff8800'", true, 0xff8800, true}, {"+5", true, 5, true},         {"' 5'", true, 5, true},
        {"0x00ff80", true, 0x00ff80, true},  {"0x00FF80", true, 0x00ff80, true}, {"0xffffff", true, 0xffffff, true},
        {"-0", true, 0, true},          {"2147483647", true, 2147483647, true}, {"-2147483647", true, -2147483647, true},
        {"2147483648", false, 2147483648.0, true}, {"-2147483648", false, -2147483648.0, true},
        {"'12'", true, 12, true},
        {"1.5", false, 1.5, true},      {"-0.25", false, -0.25, true},    {"1e3", false, 1000, true},
        {".5", false, 0.5, true},       {"5.", false, 5, true},           {"0.1", false, 0.1, true},
        {"abc", false, 0, false},       {"0x", false, 0, false},          {"'#'", false, 0, false},
        {"12abc", false, 0, false},     {"1.2.3", false, 0, false},       {"'-'", false, 0, false},
        {"0xFG", false, 0, false},      {"1.5x", false, 0, false},        {"0x00ff8g", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto root = engine::read_data(std::string("first: 1\nv: ") + c.text + "\n", "n.yaml");
        auto v = root["v"];
        std::string text = c.text;
        // The quotes belong to YAML and not to the value, so they come off before comparing; a
        // space inside them stays, as in ' 5'.
        if (text.size() > 1 && text.front() == '\'') text = text.substr(1, text.size() - 2);
        EXPECT_EQ(v.as_string(), text);
        // A single scalar also reads as a list of one.
        EXPECT_EQ(v.as_strings(), std::vector<std::string>{text});
        EXPECT_EQ(v.line(), 2);
        if (c.whole) {
            EXPECT_EQ(v.as_int(), static_cast<int>(c.value));
        } else {
            // The spelling decides, not the value: 5. and 1e3 equal whole numbers but are refused
            // as such.
            EXPECT_THROW(v.as_int(), engine::LevelError);
        }
        if (c.number) {
            // The comparison is exact, so 0.1 must come out as the same double that the C++
            // literal gives.
            EXPECT_EQ(v.as_number(), c.value);
        } else {
            try {
                v.as_number();
                ADD_FAILURE() << "read as a number";
            } catch (const engine::LevelError& e) {
                EXPECT_EQ(std::string(e.what()), "n.yaml:2: v: expected a number, found '" + text + "'");
            }
        }
        try {
            // No entry in the table passes as true or false, not even 0.
            v.as_bool();
            ADD_FAILURE() << "read as true or false";
        } catch (const engine::LevelError& e) {
            EXPECT_EQ(std::string(e.what()), "n.yaml:2: v: expected true or false, found '" + text + "'");
        }
    }
    // Out of range for a whole number, still a number.
    auto big_root = engine::read_data("v: 99999999999\n", "n.yaml");
    auto big = big_root["v"];
    EXPECT_THROW(big.as_int(), engine::LevelError);
    EXPECT_EQ(big.as_number(), 99999999999.0);
    // Lines far down a file keep their numbers' lines.
    auto far_root = engine::read_data(std::string(70000, '\n') + "v: [0x123456, -42]\n", "n.yaml");
    far_root["v"].each_item([](const engine::DataNode& item) { EXPECT_EQ(item.line(), 70001); });
}

// Lists of numbers are stored apart from other lists; both read alike, and
// a fault on an item names its place.
TEST(LevelFile, ListsReadAlikeWhateverTheyHold) {
    struct Case {
        const char* yaml;
        std::vector<std::string> items;
        bool numbers;  // all stored as numbers
    };
    // One item decides for the whole list: a word keeps it from being stored as numbers, and so
    // does 007, although that reads as 7 on its own. 0x00ff00 does not, and an empty list counts
    // as numbers.
    const Case cases[] = {
        {"[1, -2, 0x00ff00]", {"1", "-2", "0x00ff00"}, true},
        {"[1, two, 3]", {"1", "two", "3"}, false},
        {"[1, 007]", {"1", "007"}, false},
        {"[]", {}, true},
        {"[5]", {"5"}, true},
        {"\n    - 4\n    - 5", {"4", "5"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaml);
        auto root = engine::read_data(std::string("a: 1\nb:\n  v: ") + c.yaml + "\n", "l.yaml");
        auto v = root["b"]["v"];
        ASSERT_TRUE(v.is_list());
        // A list in brackets takes the line of its key, 3, while a list in dashes takes the line
        // of its first item, 4.
        EXPECT_EQ(v.line(), std::string_view(c.yaml).front() == '\n' ? 4 : 3);
        EXPECT_EQ(v.size(), c.items.size());
        EXPECT_EQ(v.as_strings(), c.items);
        std::vector<std::string> by_index;
        for (std::size_t i = 0; i < v.size(); ++i) by_index.push_back(v.at(i).as_string());
        EXPECT_EQ(by_index, c.items);
        // Asking one past the end gives an absent node and does not throw; the error comes when a
        // value is read from it.
        EXPECT_FALSE(v.at(c.items.size()).present());
        // Read whole, a list of stored numbers gives what its items give.
        double whole[4] = {};
        // The array holds four values because the next line asks for one more than the longest
        // list, which has three. A longer case needs a larger array.
        const bool numbers = v.stored_numbers(whole, c.items.size());
        EXPECT_FALSE(v.stored_numbers(whole, c.items.size() + 1));
        // The values are compared only if the call succeeded, since a refused list promises
        // nothing about the array.
        for (std::size_t i = 0; numbers && i < c.items.size(); ++i) EXPECT_EQ(whole[i], v.at(i).as_number());
        EXPECT_EQ(numbers, c.numbers);
        try {
            v.at(c.items.size()).as_int();
            ADD_FAILURE() << "read past the end";
        } catch (const engine::LevelError& e) {
            // The message carries the path down to the index, so a list of three gives "b.v[3]:
            // missing whole number".
            EXPECT_NE(std::string(e.what()).find("b.v[" + std::to_string(c.items.size()) + "]: missing whole number"),
                      std::string::npos)
                << e.what();
        }
        // The check below reads the second item, which shorter lists do not have.
        if (c.items.size() < 2) continue;
        try {
            v.at(1).as_bool();
            ADD_FAILURE() << "read as true or false";
        } catch (const engine::LevelError& e) {
            // The message must quote the item as it was written, even when the list is stored as
            // numbers.
            EXPECT_NE(std::string(e.what()).find(": b.v[1]: expected true or false, found '" + c.items[1] + "'"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(LevelFile, RoomLabelsAreP1ToP36) {
    // The frame is the room number plus 16, so p1 gives 17 and p36 gives 52. Anything else gives
    // 0, including a number out of range, a leading zero, a capital P and trailing characters.
    const std::pair<const char*, int> cases[] = {{"p1", 17},  {"p9", 25}, {"p10", 26}, {"p36", 52}, {"p37", 0},
                                                 {"p0", 0},   {"p01", 0}, {"p100", 0}, {"p", 0},    {"P1", 0},
                                                 {"px", 0},   {"p1x", 0}, {"", 0},     {"q1", 0}};
    for (const auto& [label, frame] : cases) EXPECT_EQ(engine::room_frame(label), frame) << label;
}
