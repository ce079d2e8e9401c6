// The build's pictures step, run as the build runs it, on a small fixture set:
// a bad picture name fails with its file and line, and a good run writes only
// the pictures named, with their list and notice.
#ifdef ESCAPE_COMPILE_BIN
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(ESCAPE_TEST_DIR) + "/fixtures/pictures";

// A code of -1 means the step did not exit normally: it could not be started or a signal ended it.
// The tests expect 0 or 1, so -1 matches neither.
struct Outcome {
    int code = -1;
    std::string out;
};

// Runs the step through the shell and adds its error stream to the same pipe, so out holds
// everything it printed.
Outcome run_step(const fs::path& out_dir, const std::string& file) {
    const std::string cmd = std::string(ESCAPE_COMPILE_BIN) + " pictures " + kFixtures + "/sets " + out_dir.string() +
                            " " + kFixtures + " " + file + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    // pclose waits for the step and returns a wait status, not the exit code, which has to be
    // unpacked from it. The output is read to its end first, so the step cannot block on a full
    // pipe.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int line_of(const std::string& file, const std::string& needle) {
    const std::string text = read_file(kFixtures + "/" + file);
    const auto pos = text.find(needle);
    if (pos == std::string::npos) return -1;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
}

class PictureStep : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart. The pictures folder sits
        // one level down, so removing its parent also clears anything the step puts beside it.
        out_ = fs::temp_directory_path() / ("escape-picture-step-" + std::to_string(getpid())) / "pictures";
        fs::remove_all(out_.parent_path());
        fs::create_directories(out_ / "fluent");
        // What an earlier build left: a picture the data no longer names.
        std::ofstream(out_ / "fluent" / "door.svg") << "<svg/>";
    }
    void TearDown() override { fs::remove_all(out_.parent_path()); }
    fs::path out_;
};

TEST_F(PictureStep, ABadNameFailsWithItsFileAndLineAndKeepsTheLastPictures) {
    const Outcome r = run_step(out_, "faults.yaml");
    EXPECT_EQ(r.code, 1) << r.out;
    struct Case {
        const char* marker;  // text on the faulty line
        const char* says;
    };
    // A marker must first occur in the file on its faulty line, since line_of stops at the first
    // match. That is why the bare "fluent/" is searched for with its quotes: without them it would
    // match any name in that set.
    for (Case c : {Case{"fluent/keyy", "art: no picture 'keyy' in the Fluent Emoji Flat set"},
                   Case{"game/nope", "art: no picture 'nope' in the Game Icons set"},
                   Case{"fluent/Big Key", "art: malformed picture name 'fluent/Big Key'"},
                   Case{"game/a/b", "art: malformed picture name 'game/a/b'"},
                   Case{"\"fluent/\"", "art: malformed picture name 'fluent/'"},
                   Case{"game/anvil", "art: 'game/anvil': the Game Icons package (6.5.4) does not say who drew each icon"},
                   Case{"fluent/nothing-here", "pictures: no picture 'nothing-here' in the Fluent Emoji Flat set"}}) {
        SCOPED_TRACE(c.marker);
        const std::string fault = "faults.yaml:" + std::to_string(line_of("faults.yaml", c.marker)) + ": " + c.says;
        EXPECT_NE(r.out.find(fault), std::string::npos) << r.out;
    }
    // Seven faults, one line each: the step must report them all in one run and print nothing
    // else.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7) << r.out;
    // The failed run leaves the earlier build's folder as it was.
    EXPECT_TRUE(fs::exists(out_ / "fluent" / "door.svg"));
    EXPECT_FALSE(fs::exists(out_ / "fluent" / "key.svg"));
}

TEST_F(PictureStep, APictureTheGameWouldRefuseFailsTheStep) {
    Outcome r = run_step(out_, "refused.yaml");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("fluent/clipped: refused: <clipPath>"), std::string::npos) << r.out;
    // An alias that leads back to itself has to end in an error. If the step followed it forever,
    // run_step would never return.
    r = run_step(out_, "looped.yaml");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("alias 'loop-a' leads through more than"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(out_ / "fluent" / "door.svg"));
}

TEST_F(PictureStep, WritesOnlyThePicturesNamedWithTheirListAndNotice) {
    const Outcome r = run_step(out_, "good.yaml");
    ASSERT_EQ(r.code, 0) << r.out;
    // Error output is captured too, so a good run must be silent on both streams.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(out_ / "fluent" / "door.svg"));
    // Nothing may remain beside the finished folder under this name.
    EXPECT_FALSE(fs::exists(out_.string() + ".new"));
    EXPECT_EQ(read_file(out_ / "fluent" / "key.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">"
              "<path fill=\"#f9c23c\" d=\"M4 4h24v24H4z\"/></svg>");
    // An alias flips its icon inside the icon's own box; a quarter turn on
    // top of that also turns the box.
    const std::string right = read_file(out_ / "fluent" / "pointing-right.svg");
    // The flip takes x to 24 - x, which maps the 24 wide box onto itself. scale(-1 1) alone would
    // move the icon to the left of it.
    EXPECT_NE(right.find("viewBox=\"0 0 24 32\"><g transform=\"translate(24 0) scale(-1 1)\"><path"),
              std::string::npos)
        << right;
    const std::string down = read_file(out_ / "fluent" / "pointing-down.svg");
    // Transforms apply from right to left: the flip comes first, then the turn takes (x, y) to (32
    // - y, x). The corner (0, 0) goes to (24, 0) and then to (32, 24), so the 24 by 32 box becomes
    // 32 by 24.
    EXPECT_NE(down.find("viewBox=\"0 0 32 24\"><g transform=\"rotate(90 16 16) translate(24 0) scale(-1 1)\">"),
              std::string::npos)
        << down;
    // Compared as a whole, so the order of the rows, sorted by name, is part of what is checked.
    EXPECT_EQ(read_file(out_ / "pictures.tsv"),
              "name\tset\ticon\tversion\tlicence\tauthor\trecoloured\n"
              "fluent/key\tFluent Emoji Flat\tkey\t9.8.7\tMIT\tFixture Holder Ltd\tyes\n"
              "fluent/pointing-down\tFluent Emoji Flat\tpointing-down\t9.8.7\tMIT\tFixture Holder Ltd\tno\n"
              "fluent/pointing-left\tFluent Emoji Flat\tpointing-left\t9.8.7\tMIT\tFixture Holder Ltd\tno\n"
              "fluent/pointing-right\tFluent Emoji Flat\tpointing-right\t9.8.7\tMIT\tFixture Holder Ltd\tno\n");
    const std::string notice = read_file(out_ / "NOTICE.txt");
    // The count in the last fragment matches the four rows of the list above.
    for (const char* says : {"Fluent Emoji Flat 9.8.7", "Copyright (c) Fixture Holder Ltd", "Permission is hereby granted",
                             "https://example.org/fluent/LICENSE", "4 pictures in fluent/"})
        EXPECT_NE(notice.find(says), std::string::npos) << says << "\n" << notice;
}

}  // namespace
#endif
