// The `escape` program from the outside: where no window can open it says how
// to run headless, and headless it runs a script and saves a screenshot.
#ifdef ESCAPE_BIN
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "engine/level_movie.h"

namespace {

// The exit code is -1 when the command could not be started or did not exit normally. The text
// holds standard output and standard error together, in the order they reached the pipe.
struct Outcome {
    int code;
    std::string out;
};

// The shell splits the string and `env` reads it: leading "-u NAME" and "NAME=value" words change
// the environment of the child alone, and the first other word is the program. Nothing is quoted
// here, so paths passed in must hold no spaces or shell characters.
Outcome run(const std::string& env_and_args) {
    // popen reads standard output only, so error messages are sent there too for the tests to
    // search.
    std::string cmd = "env " + env_and_args + " 2>&1";
    Outcome r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    // Output is read to its end first, since a child with a full pipe would block and never exit.
    // pclose then gives a wait status, not an exit code. A crash yields -1, or 128 plus the signal
    // number if the shell reports it, so it can't pass for the 0, 1 or 2 expected below.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(EscapeProgram, WithoutADisplayItExplainsHowToRunHeadless) {
    // The first environment names no display at all. The second names one where no server is
    // expected to answer, with CI set, so CI alone must not switch the program to headless.
    for (std::string env : {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u CI -u ESCAPE_HEADLESS",
                            "-u SDL_VIDEODRIVER -u ESCAPE_HEADLESS DISPLAY=:99 CI=true"}) {
        Outcome r = run(env + " " + ESCAPE_BIN);
        EXPECT_EQ(r.code, 2) << env << "\n" << r.out;
        EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("cannot open a window"), std::string::npos) << r.out;
    }
}

TEST(EscapeProgram, HeadlessRunsAScriptOnALevelAndSavesAScreenshot) {
    std::string level = engine::level_movie_path(ESCAPE_DATA_DIR, 1);
    if (!std::filesystem::exists(level)) GTEST_SKIP() << "no level movie 1 built";
    std::filesystem::create_directories("screenshots/frontend");
    const std::string script = "screenshots/frontend/program.play";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program reads it.
    std::ofstream(script) << "tap playbtn\nshot screenshots/frontend/program_inst.png\n";
    const std::string out = "screenshots/frontend/program_end.png";
    // A picture left by an earlier run would otherwise satisfy the check below.
    std::filesystem::remove(out);
    Outcome r = run(std::string(ESCAPE_BIN) + " --headless --level " + level + " --script " + script + " --screenshot " + out);
    EXPECT_EQ(r.code, 0) << r.out;
    for (const std::string& png : {out, std::string("screenshots/frontend/program_inst.png")}) {
        SDL_Surface* s = IMG_Load(png.c_str());
        ASSERT_NE(s, nullptr) << png << ": " << IMG_GetError();
        // No --size is given, so this is the default picture size.
        EXPECT_EQ(s->w, 800);
        EXPECT_EQ(s->h, 480);
        SDL_FreeSurface(s);
    }
    // A script that fails says where, and the program fails.
    std::ofstream(script) << "tap no_such_button_anywhere\n";
    r = run(std::string(ESCAPE_BIN) + " --headless --level " + level + " --script " + script);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("program.play"), std::string::npos) << r.out;
}

#ifdef ESCAPE_COMPILE_BIN
TEST(EscapeProgram, ALevelFaultIsNamedWithItsFileAndLineByTheBuildAndByLevel) {
    const std::string bad = std::string(ESCAPE_SOURCE_DIR) + "/tests/engine/fixtures/unknown_kind.yaml";
    // The line number is part of the expected text: adding or removing lines above that clip in
    // the fixture means changing 52 here.
    const std::string fault = "unknown_kind.yaml:52: rooms.p4.clips[0].kind: unknown kind 'Sockett'";
    std::filesystem::create_directories("screenshots/frontend");
    const std::string out = "screenshots/frontend/unknown_kind.compiled";
    std::filesystem::remove(out);
    // The last argument is the name the message must show in place of the path really read, hence
    // "levels/" before the fault below.
    Outcome r = run(std::string(ESCAPE_COMPILE_BIN) + " level " + bad + " " + out + " levels/unknown_kind.yaml");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("levels/" + fault), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(out));

    const std::string script = "screenshots/frontend/refused.play";
    std::ofstream(script) << "tap playbtn\n";
    r = run(std::string(ESCAPE_BIN) + " --headless --level " + bad + " --script " + script);
    EXPECT_EQ(r.code, 1) << r.out;
    // "unknown_kind.yaml" has 17 characters, so cutting them leaves the folder with its slash, and
    // the fault text puts the name back. Here the message must carry the full path as given.
    EXPECT_NE(r.out.find(bad.substr(0, bad.size() - 17) + fault), std::string::npos) << r.out;

    // A damaged compiled movie: refused with a clear line, no crash.
    std::string level = engine::level_movie_path(ESCAPE_DATA_DIR, 1);
    if (!std::filesystem::exists(level)) GTEST_SKIP() << "no level movie 1 built";
    const std::string cut = "screenshots/frontend/level-1.truncated";
    {
        // Binary mode on both sides keeps the bytes exact, so the cut is the only damage: 1001
        // bytes would leave the first 500.
        std::ifstream in(level, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    r = run(std::string(ESCAPE_BIN) + " --headless --level " + cut + " --script " + script);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("level-1.truncated: compiled data file is truncated"), std::string::npos) << r.out;
    r = run(std::string(ESCAPE_COMPILE_BIN) + " rooms " + cut);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("compiled data file is truncated"), std::string::npos) << r.out;
}

// The contact-sheet script lays the rooms out in this order: by frame, so p10
// comes after p9, not after p1.
TEST(EscapeProgram, TheRoomListingGivesTheLevelAndItsRoomsInFrameOrder) {
    std::string level = engine::level_movie_path(ESCAPE_DATA_DIR, 1);
    if (!std::filesystem::exists(level)) GTEST_SKIP() << "no level movie 1 built";
    Outcome r = run(std::string(ESCAPE_COMPILE_BIN) + " rooms " + level);
    ASSERT_EQ(r.code, 0) << r.out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(r.out.rfind("level\t1\tTessavel\nroom\tp1\tHall\nroom\tp2\tLibrary\n", 0), 0u) << r.out;
    // Both rows stand in one string, so they must be adjacent. Sorted by name, p10 would follow p1
    // instead.
    EXPECT_NE(r.out.find("room\tp9\tShelf\nroom\tp10\tChest\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("room\tp20\tDoor lock\n"), std::string::npos) << r.out;
}
#endif

TEST(EscapeProgram, BadArgumentsPrintTheUsage) {
    Outcome r = run(std::string(ESCAPE_BIN) + " --size 10");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("usage: escape"), std::string::npos) << r.out;
    // Headless without a script is a usage error with code 2, unlike a script or level that fails,
    // which gives 1.
    r = run(std::string(ESCAPE_BIN) + " --headless");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("--script"), std::string::npos) << r.out;
}

}  // namespace
#endif
