/*
 * Builds the one-line picture credit from a tab-separated list. read_picture_credits() checks the
 * file's size, loads it whole and hands the text to picture_credits(), which finds its columns by
 * header name, groups the rows by set and formats the result. A list that cannot be used ends in
 * kFixedCredits, so the caller gets a line to show either way. No state is kept between calls.
 */
#include "shell/credits.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/log.h"
#include "shell/settings.h"

namespace shell {

namespace {

// Far more than the rows of every picture the game could ship.
constexpr std::size_t kMaxListBytes = 1024 * 1024;

// Empty cells in the middle are kept, but an empty last one is lost: "a\t\tb" gives three cells
// and "a\tb\t" gives two. An empty line gives none.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t')) out.push_back(cell);
    return out;
}

// Accepts 1 to 100 bytes without control characters. The loop reads unsigned char so that UTF-8
// bytes from 0x80 up pass; as signed values they would be negative and fail the 0x20 test.
bool printable(const std::string& s) {
    if (s.empty() || s.size() > 100) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

std::string picture_credits(const std::string& tsv_text) {
    std::istringstream in(tsv_text);
    std::string line;
    if (!std::getline(in, line)) return kFixedCredits;
    // With CRLF line ends the last header cell would otherwise read "author\r" and its column
    // would not be found.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto header = split_tabs(line);
    auto column = [&](const char* name) {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return static_cast<int>(i);
        return -1;
    };
    const int set_c = column("set"), licence_c = column("licence"), author_c = column("author");
    if (set_c < 0 || licence_c < 0 || author_c < 0) return kFixedCredits;
    // Sets in the order first met, each with its licence and its authors.
    struct Set {
        std::string licence;
        std::set<std::string> authors;
    };
    // The map sorts by name, so the order of first appearance is kept separately.
    std::vector<std::string> order;
    std::map<std::string, Set> sets;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto cells = split_tabs(line);
        // With set, licence and author in columns 1, 4 and 5, need is 5 and a row must have at
        // least 6 cells. A seventh, empty cell dropped by split_tabs() does no harm.
        const auto need = static_cast<std::size_t>(std::max({set_c, licence_c, author_c}));
        if (cells.size() <= need) continue;
        const std::string& set = cells[static_cast<std::size_t>(set_c)];
        const std::string& licence = cells[static_cast<std::size_t>(licence_c)];
        const std::string& author = cells[static_cast<std::size_t>(author_c)];
        if (!printable(set) || !printable(licence) || !printable(author)) continue;
        // The first row of a set fixes its licence; later rows only add authors.
        auto [it, fresh] = sets.try_emplace(set, Set{licence, {}});
        if (fresh) order.push_back(set);
        it->second.authors.insert(author);
    }
    if (order.empty()) return kFixedCredits;
    std::string out = "Pictures: ";
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Set& s = sets[order[i]];
        if (i) out += "; ";
        out += order[i] + " (" + s.licence;
        // True when the licence starts with "CC BY": "CC BY 3.0" and "CC BY-SA 4.0" match, "CC0"
        // does not.
        const bool attribution = s.licence.rfind("CC BY", 0) == 0;
        if (!attribution) {
            // One maker for the whole set: named with it.
            if (s.authors.size() == 1) out += ", " + *s.authors.begin();
            out += ")";
            continue;
        }
        // The licence asks for every author whose icons are used.
        out += "), icons made by ";
        bool first = true;
        // std::set has removed repeats and sorted the names. Set A (MIT, author X) and set B (CC
        // BY 3.0, authors Q and P) give "Pictures: A (MIT, X); B (CC BY 3.0), icons made by P, Q."
        for (const auto& a : s.authors) {
            out += (first ? "" : ", ") + a;
            first = false;
        }
    }
    return out + ".";
}

std::string read_picture_credits(const std::filesystem::path& tsv) {
    std::error_code ec;
    auto size = std::filesystem::file_size(tsv, ec);
    if (ec) return kFixedCredits;  // no list: a build without pictures
    if (size > kMaxListBytes) {
        platform::log_error("credits: " + path_for_log(tsv) + " is larger than " + std::to_string(kMaxListBytes) +
                            " bytes; the fixed credits line is shown");
        return kFixedCredits;
    }
    std::ifstream in(tsv, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // A file that could not be opened has failed without reaching its end, so it gets the fixed
    // line.
    if (!in && !in.eof()) return kFixedCredits;
    return picture_credits(s.str());
}

}  // namespace shell
