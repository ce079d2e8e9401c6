// Pictures are input we did not write: every picture the build ships passes
// the check and has its row in the picture list, and each feature the
// renderer does not draw, or that reaches outside the picture, is refused.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/picture_check.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the checker sees the exact bytes on disk. A file that cannot be opened
// gives an empty string, which then fails the caller's check on its contents.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Cuts a row at its tabs and keeps empty cells, so the number of cells is the number of tabs plus
// one: "a\t\tb" gives "a", "" and "b". The column count and the empty-cell check below both depend
// on that.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    // The text after the last tab has no tab to end it, so the loop leaves it over. For a line
    // without tabs this is the whole line.
    cells.push_back(line.substr(start));
    return cells;
}

// Wraps a fragment in a root that passes by itself, with a namespace and a 32 by 32 viewBox, so
// that a refusal can only come from the fragment.
std::string svg(const std::string& inside) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">" + inside + "</svg>";
}

}  // namespace

// Compares the list and the folder in both directions: rows collects what pictures.tsv names,
// shipped what lies on disk, and each must contain the other.
TEST(PictureCheck, EveryShippedPictureIsDrawableAndListed) {
    const fs::path dir = fs::path(ESCAPE_DATA_DIR) / "pictures";
    ASSERT_TRUE(fs::exists(dir / "pictures.tsv")) << "the build writes " << dir / "pictures.tsv";
    std::istringstream list(read_file(dir / "pictures.tsv"));
    std::string line;
    ASSERT_TRUE(std::getline(list, line));
    EXPECT_EQ(line, "name\tset\ticon\tversion\tlicence\tauthor\trecoloured");
    std::map<std::string, std::vector<std::string>> rows;
    while (std::getline(list, line)) {
        auto cells = split(line);
        // An ASSERT, since the lines below index up to cells[6] and a shorter row would be read
        // past its end.
        ASSERT_EQ(cells.size(), 7u) << line;
        for (const auto& c : cells) EXPECT_FALSE(c.empty()) << line;
        EXPECT_TRUE(cells[6] == "yes" || cells[6] == "no") << line;
        // The name must be its folder, a slash and the icon column: "fluent/key" with icon "key"
        // rebuilds to itself. A name without a slash also fails, because "key" would be rebuilt as
        // "key/key".
        EXPECT_EQ(cells[0], cells[0].substr(0, cells[0].find('/')) + "/" + cells[2]) << line;
        // emplace leaves an existing key alone and returns false in second, which is how a name
        // listed twice shows up.
        EXPECT_TRUE(rows.emplace(cells[0], cells).second) << "listed twice: " << cells[0];
    }
    std::set<std::string> shipped;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // The list and the notice lie in the same tree, so anything but .svg files is passed over.
        if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
        // Rebuilds the name from the last folder and the file name without its extension, the same
        // form as the first column of the list.
        const std::string name = entry.path().parent_path().filename().string() + "/" + entry.path().stem().string();
        shipped.insert(name);
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_TRUE(engine::check_picture(read_file(entry.path()), &why)) << why;
        EXPECT_TRUE(rows.count(name)) << "no row in pictures.tsv";
    }
    for (const auto& [name, cells] : rows) EXPECT_TRUE(shipped.count(name)) << name << " is listed but not shipped";
    // With no pictures and only a header row, the loops above would have nothing to check and the
    // test would pass.
    EXPECT_FALSE(shipped.empty());
    // The licence notice ships beside them, naming each set's holder.
    const std::string notice = read_file(dir / "NOTICE.txt");
    // Column 5 is the author. An empty one would be found in any text, so this relies on the
    // empty-cell check above.
    for (const auto& [name, cells] : rows) EXPECT_NE(notice.find(cells[5]), std::string::npos) << cells[5];
}

// Each case pairs a picture with a fragment of the reason expected for it, so a picture refused
// for some other reason still fails the test.
TEST(PictureCheck, RefusesWhatTheRendererDoesNotDrawOrWhatReachesOutside) {
    struct Case {
        const char* what;
        std::string svg;
        const char* says;
    };
    const std::string gradient =
        "<defs><linearGradient id=\"a\"><stop offset=\"0\" stop-color=\"#fff\"/></linearGradient></defs>";
    std::string deep;
    // Wraps the text in one more group on each pass, ending with 40 groups inside each other,
    // before svg() adds the root around them.
    for (int i = 0; i < 40; ++i) deep = "<g>" + deep + "</g>";
    // The NUL case passes its length, 5 + 1 + 6 = 12, because a string built from the bare literal
    // would stop at the NUL. The oversize case pads its path with as many spaces as the limit has
    // bytes, so the markup around them takes it over. The short matrix reads as 8, 0, 08, 16 and
    // 16, one number less than a matrix needs.
    const Case cases[] = {
        {"clip path", svg("<clipPath id=\"c\"><rect width=\"4\" height=\"4\"/></clipPath>"), "<clipPath>"},
        // Found by fuzzing: the renderer's gradient lookup runs off its table.
        {"gradient", svg(gradient), "<linearGradient>: gradients are not drawn"},
        {"matrix short of a number", svg("<rect width=\"8\" height=\"8\" transform=\"matrix(8 0 08  16 16)\"/>"),
         "5 numbers"},
        {"flattening transform", svg("<rect width=\"8\" height=\"8\" transform=\"scale(0 1)\"/>"), "flattens"},
        {"unknown transform", svg("<rect width=\"8\" height=\"8\" transform=\"warp(2)\"/>"), "not a transform"},
        {"use", svg("<use href=\"#a\"/>"), "<use>"},
        {"mask", svg("<mask id=\"m\"/>"), "<mask>"},
        {"filter", svg("<filter id=\"f\"/>"), "<filter>"},
        {"text", svg("<text>7</text>"), "<text>"},
        {"tspan", svg("<g><tspan>7</tspan></g>"), "<tspan>"},
        {"image", svg("<image width=\"4\" height=\"4\"/>"), "<image>"},
        {"foreign object", svg("<foreignObject/>"), "<foreignObject>"},
        {"style sheet", svg("<style>path{fill:red}</style>"), "<style>"},
        {"script", svg("<script>alert(1)</script>"), "<script>"},
        {"unknown element", svg("<marker/>"), "<marker>: unknown element"},
        {"prefixed element", svg("<svg:path d=\"M0 0\"/>"), "unknown element"},
        {"link on a group", svg("<defs><g xlink:href=\"#b\"/></defs>"), "xlink:href"},
        {"plain href", svg("<g href=\"a.svg\"/>"), "href"},
        {"outside url", svg("<path fill=\"url(http://x/a.svg#a)\" d=\"M0 0\"/>"), "outside the picture"},
        {"file url in a style", svg("<path style=\"fill:URL(a.svg#b)\" d=\"M0 0\"/>"), "outside the picture"},
        {"unclosed url", svg("<path fill=\"url(#a\" d=\"M0 0\"/>"), "outside the picture"},
        {"script handler", svg("<path onload=\"x()\" d=\"M0 0\"/>"), "onload"},
        {"nested svg", svg("<svg/>"), "nested"},
        {"root not svg", "<g/>", "not <svg>"},
        {"no size of its own", "<svg><path d=\"M0 0h4v4z\"/></svg>", "no viewBox"},
        {"no width", "<svg viewBox=\"0 0 0 32\"/>", "less than one unit"},
        {"viewBox not numbers", "<svg viewBox=\"0 0 3e1 32\"/>", "not four plain numbers"},
        {"separators before the viewBox", "<svg viewBox=\",,0 0 32 32\"/>", "not four plain numbers"},
        {"character reference", "<svg viewBox=\"0 0 &#51;2 32\"/>", "character reference"},
        {"long fraction", "<svg viewBox=\"0 0 32 0." + std::string(400, '0') + "1\"/>", "not four plain numbers"},
        {"width in other units", "<svg viewBox=\"0 0 32 32\" width=\"2em\"/>", "<svg width>"},
        {"huge height", "<svg viewBox=\"0 0 32 32\" height=\"100000\"/>", "<svg height>"},
        {"document type", "<!DOCTYPE svg [<!ENTITY a \"b\">]>" + svg(""), "document type"},
        {"a second picture after a stray end tag", "<svg viewBox=\"0 0 4 4\"/></svg><svg viewBox=\"0 0 4 0\"/>",
         "more than one <svg>"},
        {"text after a stray end tag", "<svg viewBox=\"0 0 4 4\"/></g><path d=\"M0 0h9v9z\"/>",
         "text after the picture's end"},
        {"tag inside a value", "<svg xmlns=\"http://</svg>x\" viewBox=\"0 0 32 32\"/>", "'<' or '>'"},
        {"tag inside a comment", svg("<!-- x><path d=\"M0 0h9v9z\"/> -->"), "'<' or '>'"},
        {"tag inside character data", svg("<g><![CDATA[ x><path d=\"M0 0h9v9z\"/> ]]></g>"), "'<' or '>'"},
        {"two roots", svg("") + svg(""), "root"},
        {"malformed XML", svg("<path d=\"M0 0\">"), "not well-formed XML"},
        {"empty", "", "not well-formed XML"},
        {"NUL byte", std::string("<svg>\0</svg>", 12), "NUL"},
        {"deep nesting", svg(deep), "nested deeper"},
        {"oversize", svg("<path d=\"M0 0" + std::string(engine::kMaxPictureBytes, ' ') + "\"/>"), "at most 64 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(engine::check_picture(c.svg, &why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        // The reason is optional: a null pointer must be accepted and the answer must stay the
        // same.
        EXPECT_FALSE(engine::check_picture(c.svg, nullptr));
    }
    // What the sets are drawn with passes: groups, shapes, local references, transforms.
    std::string why = "stale";
    // Nothing in this picture has the id "a", so a local reference passes on its form alone, with
    // or without spaces inside the brackets. The matrix is a quarter turn with determinant 0 * 0 -
    // 1 * (-1) = 1, so it does not flatten the shape.
    EXPECT_TRUE(engine::check_picture(
        "<?xml version=\"1.0\"?>" +
            svg("<g fill=\"none\" transform=\"translate(1 2) rotate(-45 16 16) scale(.5)\">"
                "<path fill=\"url(#a)\" d=\"M0 0h4v4z\"/><circle cx=\"2\" cy=\"2\" r=\"1\" style=\"fill: url( #a )\"/>"
                "<ellipse/><rect transform=\"matrix(0 1 -1 0 4 4)\"/><line/><polyline/><polygon/></g>"),
        &why))
        << why;
    // why started as "stale", so this shows that a pass clears an old reason.
    EXPECT_EQ(why, "");
}
