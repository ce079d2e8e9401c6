/*
 * Gathers the set pictures that the data files name and turns them into a folder of SVG files with
 * a credit list and a licence notice. run_picture_step first collects the uses from the files,
 * then looks each name up in its ArtSet, opened when first asked for, and draws it with to_svg.
 * Faults in the data are reported and counted, so one run shows many of them, while trouble with a
 * set or the output folder is thrown as SetError and ends the step. write_pictures runs only when
 * no fault was counted. The Picture entries point into the ArtSets, which therefore have to live
 * until the writing is done.
 */
#include "engine/tools/picture_step.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data_file.h"
#include "engine/picture_check.h"

namespace escape_tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The sets a picture name may start with, and the npm package each is.
struct SetSpec {
    // The text before the slash in a picture name, and also the subfolder its SVG is written to.
    std::string_view prefix;
    std::string_view package;
    // The licence asks for each picture's own author to be credited.
    bool needs_icon_author;
};
// ArtSet keeps a reference to its entry here, so the table has to have static lifetime.
constexpr SetSpec kSets[] = {
    {"fluent", "fluent-emoji-flat", false},
    {"game", "game-icons", true},
};

// The set files are far smaller (the largest icons.json is about 9 MB).
constexpr std::uintmax_t kMaxSetFileBytes = 64u << 20;
// Cap for package.json and info.json, which hold only a set's description.
constexpr std::uintmax_t kMaxSetInfoBytes = 64u << 10;
constexpr std::size_t kMaxIconName = 64;
// An alias names its parent; longer chains than this are damage.
constexpr int kMaxAliasChain = 16;

// Thrown for faults that no line of a data file can be blamed for. It is not a std::exception, so
// only a handler naming this type catches it; run_picture_step has one.
struct SetError {
    std::string message;
};

// One mention of a picture. The same name may come up in many uses, each with its own place for
// fault messages.
struct Use {
    std::string name;
    std::string field;  // where the data names it
    std::string file;
    int line = 0;
    bool tinted = false;
};

// One picture as the set draws it: its body and the box and turns around it.
struct Icon {
    std::string body;
    double left = 0, top = 0, width = 16, height = 16;
    bool h_flip = false, v_flip = false;
    // May leave 0..3 while find adds up a chain of aliases; find brings it back into that range
    // before returning.
    int rotate = 0;  // quarter turns clockwise
};

// The size is checked before anything is read, so an oversized file is refused without being
// loaded.
std::string read_capped(const fs::path& path, std::uintmax_t cap) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw SetError{path.string() + ": cannot read (" + ec.message() + ")"};
    if (size > cap) throw SetError{path.string() + ": " + std::to_string(size) + " bytes, more than a set file may be"};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that did not open leaves `in` failed. An empty one sets the fail bit on `text` only,
    // so it passes here and read_json refuses it as no JSON object.
    if (!in) throw SetError{path.string() + ": cannot read"};
    return text.str();
}

// With exceptions off, a syntax error gives a discarded value, which is turned into a SetError
// like the other faults of a set.
json read_json(const fs::path& path, std::uintmax_t cap) {
    json j = json::parse(read_capped(path, cap), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) throw SetError{path.string() + ": not a JSON object"};
    return j;
}

// A text field of a set's description; it ends up in a tab-separated list.
std::string text_at(const json& j, std::initializer_list<const char*> keys, const fs::path& file) {
    // Walks down one key at a time and keeps the path for the message: for {"license", "url"} a
    // missing second key is reported as "no license.url".
    const json* at = &j;
    std::string dotted;
    for (const char* k : keys) {
        dotted += dotted.empty() ? k : std::string(".") + k;
        if (!at->is_object() || !at->contains(k)) throw SetError{file.string() + ": no " + dotted};
        at = &(*at)[k];
    }
    if (!at->is_string() || at->get_ref<const std::string&>().empty())
        throw SetError{file.string() + ": " + dotted + " is not a text"};
    const std::string& s = at->get_ref<const std::string&>();
    // A tab or line break would split a row of pictures.tsv. The bytes are read as unsigned
    // because a UTF-8 byte above 0x7f could otherwise be negative and pass for a control
    // character.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) throw SetError{file.string() + ": " + dotted + " has a control character"};
    return s;
}

// One installed set, read whole by the constructor and not changed afterwards. find returns
// copies, so an Icon does not depend on the set, but a Picture does through its pointer.
class ArtSet {
public:
    ArtSet(const SetSpec& spec, const fs::path& sets_dir) : spec(spec) {
        const fs::path dir = sets_dir / "node_modules" / "@iconify-json" / std::string(spec.package);
        // Only a missing icons.json gives the advice to install the set; trouble with the other
        // files is reported by read_json under their own paths.
        if (!fs::exists(dir / "icons.json"))
            throw SetError{"the " + std::string(spec.package) + " set is not installed in " + sets_dir.string() +
                           " (run scripts/setup.sh, or configure with -DESCAPE_ART_SETS=DIR)"};
        const json package = read_json(dir / "package.json", kMaxSetInfoBytes);
        const json info = read_json(dir / "info.json", kMaxSetInfoBytes);
        version = text_at(package, {"version"}, dir / "package.json");
        title = text_at(info, {"name"}, dir / "info.json");
        licence = text_at(info, {"license", "spdx"}, dir / "info.json");
        licence_url = text_at(info, {"license", "url"}, dir / "info.json");
        author = text_at(info, {"author", "name"}, dir / "info.json");
        author_url = text_at(info, {"author", "url"}, dir / "info.json");
        icons_file_ = dir / "icons.json";
        data_ = read_json(icons_file_, kMaxSetFileBytes);
        if (!data_.contains("icons") || !data_["icons"].is_object()) throw SetError{icons_file_.string() + ": no icons"};
        // The box for icons that give none of their own, side by side with the set's own fallback
        // of 0, 0, 16, 16.
        default_left_ = number_or(data_, "left", 0);
        default_top_ = number_or(data_, "top", 0);
        default_width_ = number_or(data_, "width", 16);
        default_height_ = number_or(data_, "height", 16);
    }

    // The icon of that name, following aliases to the icon they turn or
    // resize; none when the set has no such name.
    std::optional<Icon> find(const std::string& name) const {
        // The constructor has made sure that "icons" is there. On a const json, operator[] with a
        // missing key is undefined, which is why the helpers below ask contains first.
        const json& icons = data_["icons"];
        const json* aliases = data_.contains("aliases") && data_["aliases"].is_object() ? &data_["aliases"] : nullptr;
        std::optional<double> left, top, width, height;
        Icon icon;
        std::string at = name;
        // Step 0 is the name itself, so 17 lookups allow 16 aliases and then the icon. Aliases
        // that lead back to each other end here too.
        for (int step = 0; step <= kMaxAliasChain; ++step) {
            const json* entry = nullptr;
            bool alias = false;
            // Icons are asked before aliases, so a name present in both means the icon.
            if (auto it = icons.find(at); it != icons.end()) {
                entry = &*it;
            } else if (aliases) {
                if (auto a = aliases->find(at); a != aliases->end()) {
                    entry = &*a;
                    alias = true;
                }
            }
            // This also ends a chain whose parent does not exist, so the caller reports it as a
            // picture the set does not have.
            if (!entry) return std::nullopt;
            if (!entry->is_object()) throw SetError{icons_file_.string() + ": '" + at + "' is not an icon"};
            // The nearest alias's box wins; turns and flips add up.
            auto take = [&](std::optional<double>& v, const char* key) {
                if (!v && entry->contains(key)) v = number_or(*entry, key, 0);
            };
            // Each side is settled separately: an alias giving only width 24 over an icon of 32 by
            // 20 yields 24 by 20.
            take(left, "left");
            take(top, "top");
            take(width, "width");
            take(height, "height");
            // Exclusive or, so a flip in the alias and the same flip in its parent cancel out.
            icon.h_flip ^= flag(*entry, "hFlip");
            icon.v_flip ^= flag(*entry, "vFlip");
            // number_or keeps each value below a million in size, so the cast and the sum over at
            // most 17 entries fit an int. A fraction is cut off.
            icon.rotate += static_cast<int>(number_or(*entry, "rotate", 0));
            if (!alias) {
                if (!entry->contains("body") || !(*entry)["body"].is_string())
                    throw SetError{icons_file_.string() + ": '" + at + "' has no body"};
                icon.body = (*entry)["body"].get<std::string>();
                icon.left = left.value_or(default_left_);
                icon.top = top.value_or(default_top_);
                icon.width = width.value_or(default_width_);
                icon.height = height.value_or(default_height_);
                // In C++ -1 % 4 is -1, so 4 is added before the second remainder: -1 becomes 3 and
                // 5 becomes 1.
                icon.rotate = ((icon.rotate % 4) + 4) % 4;
                return icon;
            }
            if (!entry->contains("parent") || !(*entry)["parent"].is_string())
                throw SetError{icons_file_.string() + ": alias '" + at + "' has no parent"};
            at = (*entry)["parent"].get<std::string>();
        }
        throw SetError{icons_file_.string() + ": alias '" + name + "' leads through more than " +
                       std::to_string(kMaxAliasChain) + " aliases"};
    }

    // Refers to the kSets entry the set was made from, not a copy.
    const SetSpec& spec;
    std::string version, title, licence, licence_url, author, author_url;

private:
    // A missing key gives the fallback, but a key with a wrong type or a huge value is an error,
    // not a reason to fall back. The bounds are also what lets find cast a rotation to int.
    double number_or(const json& j, const char* key, double fallback) const {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number()) throw SetError{icons_file_.string() + ": " + key + " is not a number"};
        const double v = j[key].get<double>();
        if (!(v > -1e6 && v < 1e6)) throw SetError{icons_file_.string() + ": " + key + " is out of range"};
        return v;
    }
    // Absent means false; a number such as 1 is refused, not taken for true.
    bool flag(const json& j, const char* key) const {
        if (!j.contains(key)) return false;
        if (!j[key].is_boolean()) throw SetError{icons_file_.string() + ": " + key + " is not true or false"};
        return j[key].get<bool>();
    }

    fs::path icons_file_;
    json data_;
    double default_left_ = 0, default_top_ = 0, default_width_ = 16, default_height_ = 16;
};

// Writes the shortest text that reads back as the same double, whatever the locale: 24 gives "24"
// and 0.5 gives "0.5". That takes at most 24 characters, so the buffer cannot run out. A negative
// zero comes from callers that negate a left or top of 0.
std::string num(double v) {
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The icon as a whole SVG document: its body in its box, flipped and turned
// as its alias asks (a flip about the box's centre line, turns about its
// centre, the box's sides swapped by a quarter turn).
std::string to_svg(Icon icon) {
    std::vector<std::string> transforms;
    int rotate = icon.rotate;
    if (icon.h_flip && icon.v_flip) {
        // Flipping both ways is the same as half a turn, so it joins the rotation and needs no
        // transform of its own.
        rotate += 2;
    } else if (icon.h_flip) {
        // Together these map x to width + left - x and y to y - top. With left 2 and width 20, x
        // from 2 to 22 lands on 20 down to 0, so the box now starts at 0, 0 and the turns below
        // must use that origin.
        transforms.push_back("translate(" + num(icon.width + icon.left) + " " + num(-icon.top) + ")");
        transforms.push_back("scale(-1 1)");
        icon.left = icon.top = 0;
    } else if (icon.v_flip) {
        // The same for y: it becomes height + top - y, and x loses left.
        transforms.push_back("translate(" + num(-icon.left) + " " + num(icon.height + icon.top) + ")");
        transforms.push_back("scale(1 -1)");
        icon.left = icon.top = 0;
    }
    // The half turn can bring the sum up to 5: three quarter turns with both flips is 5, which is
    // one.
    rotate %= 4;
    if (rotate == 1) {
        // A quarter turn about (c, c) sends (x, y) to (2c - y, x). For a 24 by 16 box at 0, 0, c
        // is 8, so x runs over 0..16 and y over 0..24: exactly the box with its sides swapped. The
        // true centre would leave the picture outside that box.
        const double c = icon.height / 2 + icon.top;
        // SVG applies the rightmost transform first, so the turn is put in front in order to act
        // after the flip.
        transforms.insert(transforms.begin(), "rotate(90 " + num(c) + " " + num(c) + ")");
    } else if (rotate == 2) {
        transforms.insert(transforms.begin(), "rotate(180 " + num(icon.width / 2 + icon.left) + " " +
                                                  num(icon.height / 2 + icon.top) + ")");
    } else if (rotate == 3) {
        // Turning the other way sends (x, y) to (y, 2c - x), so here c comes from the width to
        // keep the result in the swapped box.
        const double c = icon.width / 2 + icon.left;
        transforms.insert(transforms.begin(), "rotate(-90 " + num(c) + " " + num(c) + ")");
    }
    // Only odd turns exchange the sides, and left and top go with them. The turns above were
    // worked out from the old box, so this has to come last.
    if (rotate % 2 == 1) {
        std::swap(icon.left, icon.top);
        std::swap(icon.width, icon.height);
    }
    std::string body = icon.body;
    if (!transforms.empty()) {
        std::string joined;
        for (const auto& t : transforms) joined += (joined.empty() ? "" : " ") + t;
        body = "<g transform=\"" + joined + "\">" + body + "</g>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(icon.width) + "\" height=\"" +
           num(icon.height) + "\" viewBox=\"" + num(icon.left) + " " + num(icon.top) + " " + num(icon.width) + " " +
           num(icon.height) + "\">" + body + "</svg>";
}

// The slash must follow at once: "game/" counts and is later refused for its empty icon name,
// while "gamepad/x" does not and is passed over by collect without a fault. The size test keeps
// the index in range.
bool names_a_set(std::string_view text) {
    for (const auto& s : kSets)
        if (text.size() > s.prefix.size() && text.substr(0, s.prefix.size()) == s.prefix && text[s.prefix.size()] == '/')
            return true;
    return false;
}

// Lower-case letters and digits in words joined by single hyphens, as the
// sets name their icons.
bool icon_name(std::string_view s) {
    // Refusing a hyphen in front is also what makes s[k - 1] below valid. With slashes and dots
    // ruled out as well, the name can serve as a file name within the set's folder.
    if (s.empty() || s.size() > kMaxIconName || s.front() == '-' || s.back() == '-') return false;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '-' ? s[k - 1] == '-' : !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Every `art:` naming a set's picture, with its place (a mapping that also
// has a `tint` recolours it), a level's `picture:` (its house on the level
// select), and every name in a list under `pictures:` (the shell's list of
// its own pictures).
void collect(const engine::DataNode& node, const std::string& file, std::vector<Use>& uses) {
    if (node.is_map()) {
        // The tint counts for an `art:` in this same mapping only, not for one nested deeper, nor
        // for a `picture:`.
        const bool tinted = node.has("tint");
        node.each([&](std::string_view key, const engine::DataNode& value) {
            if ((key == "art" || key == "picture") && value.is_scalar()) {
                std::string text = value.as_string();
                if (names_a_set(text))
                    uses.push_back({std::move(text), std::string(key), file, value.line(), key == "art" && tinted});
            } else if (key == "pictures" && value.is_list()) {
                value.each_item([&](const engine::DataNode& item) {
                    if (!item.is_scalar()) return;
                    std::string text = item.as_string();
                    if (names_a_set(text)) uses.push_back({std::move(text), "pictures", file, item.line(), false});
                });
            }
            // Goes into each value, the ones just recorded included. A scalar adds nothing there,
            // so no name is taken twice, and mappings inside a `pictures:` list are still
            // searched.
            collect(value, file, uses);
        });
    } else if (node.is_list()) {
        node.each_item([&](const engine::DataNode& item) { collect(item, file, uses); });
    }
}

constexpr std::string_view kMitText =
    "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
    "of this software and associated documentation files (the \"Software\"), to deal\n"
    "in the Software without restriction, including without limitation the rights\n"
    "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
    "copies of the Software, and to permit persons to whom the Software is\n"
    "furnished to do so, subject to the following conditions:\n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n"
    "\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
    "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
    "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
    "SOFTWARE.\n";

// What is to be written for one name, however many uses it has.
struct Picture {
    // Not owned; points into the set map of run_picture_step.
    const ArtSet* set = nullptr;
    std::string icon;
    bool recoloured = false;
    std::string svg;
};

// Replaces a file that is there already. The folder must exist, since a stream does not make one.
void write_file(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw SetError{path.string() + ": cannot write"};
}

// Writes the whole folder beside the old one, then puts it in its place, so
// a failed step leaves the last good pictures and no picture of a name the
// data no longer uses stays behind.
void write_pictures(const fs::path& out_dir, const std::map<std::string, Picture>& pictures) {
    // out_dir must come without a slash at its end: "pics/" would give "pics/.new", inside the
    // folder to be replaced. Leftovers of an earlier failed run are cleared first.
    const fs::path fresh = out_dir.string() + ".new";
    std::error_code ec;
    fs::remove_all(fresh, ec);
    fs::create_directories(fresh, ec);
    if (ec) throw SetError{fresh.string() + ": cannot make the folder (" + ec.message() + ")"};
    std::string list = "name\tset\ticon\tversion\tlicence\tauthor\trecoloured\n";
    std::map<const ArtSet*, int> used;
    // The map is sorted by name, so the same data gives the rows of the list in the same order.
    for (const auto& [name, p] : pictures) {
        // If the subfolder cannot be made, write_file fails to open its file and reports that.
        fs::create_directories(fresh / std::string(p.set->spec.prefix), ec);
        write_file(fresh / std::string(p.set->spec.prefix) / (p.icon + ".svg"), p.svg);
        // The fields need no escaping: text_at refuses tabs and line breaks in the set's texts,
        // and icon_name allows none in a name.
        list += name + "\t" + p.set->title + "\t" + p.icon + "\t" + p.set->version + "\t" + p.set->licence + "\t" +
                p.set->author + "\t" + (p.recoloured ? "yes" : "no") + "\n";
        // Counts different pictures, not uses, for the number given in the notice.
        ++used[p.set];
    }
    std::string notice =
        "The pictures in this folder come from the art sets below, each used under\n"
        "its licence. pictures.tsv lists every picture with its set, icon, version,\n"
        "licence, author and whether the game recolours it.\n";
    for (const auto& [set, count] : used) {
        notice += "\n" + set->title + " " + set->version + " (" + set->author_url + "), " + std::to_string(count) +
                  (count == 1 ? " picture" : " pictures") + " in " + std::string(set->spec.prefix) + "/\n";
        notice += "Licence: " + set->licence + " (" + set->licence_url + ")\n\n";
        notice += "MIT License\n\nCopyright (c) " + set->author + "\n\n" + std::string(kMitText);
    }
    write_file(fresh / "pictures.tsv", list);
    write_file(fresh / "NOTICE.txt", notice);
    // The old folder has to go first, as a rename does not replace a folder with files in it. On a
    // first run there is nothing to remove, which is no error. A write fault found earlier has
    // already thrown, with the old folder untouched.
    fs::remove_all(out_dir, ec);
    if (ec) throw SetError{out_dir.string() + ": cannot replace (" + ec.message() + ")"};
    fs::rename(fresh, out_dir, ec);
    if (ec) throw SetError{out_dir.string() + ": cannot replace (" + ec.message() + ")"};
}

}  // namespace

// Gives 0 when the folder was written and 1 after any fault, with the messages in `err`. The files
// are opened below `root` but reported by the path given in `files`. With no pictures named, the
// folder still gets its list and notice.
int run_picture_step(const std::string& sets_dir, const std::string& out_dir, const std::string& root,
                     const std::vector<std::string>& files, std::ostream& err) {
    std::vector<Use> uses;
    int faults = 0;
    // Builds a LevelError only for its text, so these faults read like the loader's; nothing is
    // thrown and the loop goes on.
    auto fault = [&](const Use& use, const std::string& message) {
        err << engine::LevelError(use.file, use.line, use.field, message).what() << "\n";
        ++faults;
    };
    for (const std::string& file : files) {
        try {
            collect(engine::read_data_file((fs::path(root) / file).string(), file), file, uses);
        } catch (const engine::LevelError& e) {
            err << e.what() << "\n";
            ++faults;
        }
    }
    try {
        // Filled on demand, so a set that no data names need not be installed. Declared before
        // `pictures`, whose entries point to these sets.
        std::map<std::string_view, std::unique_ptr<ArtSet>> sets;
        auto set_of = [&](const SetSpec& spec) -> const ArtSet& {
            auto& slot = sets[spec.prefix];
            if (!slot) slot = std::make_unique<ArtSet>(spec, sets_dir);
            return *slot;
        };
        std::map<std::string, Picture> pictures;
        for (const Use& use : uses) {
            // collect lets through only names with a set's prefix and a slash, so the slash is
            // always found.
            const auto slash = use.name.find('/');
            const std::string prefix = use.name.substr(0, slash), icon = use.name.substr(slash + 1);
            const SetSpec* spec = nullptr;
            for (const auto& s : kSets)
                if (s.prefix == prefix) spec = &s;
            if (!spec || !icon_name(icon)) {
                fault(use,
                      "malformed picture name '" + use.name +
                          "' (write fluent/ or game/ and the set's icon name: lower-case letters and digits, "
                          "words joined by '-')");
                continue;
            }
            const ArtSet& set = set_of(*spec);
            // Only a name's first good use does the work. A name refused before it is stored is
            // looked up again, so each of its uses is reported at its own line.
            auto it = pictures.find(use.name);
            if (it == pictures.end()) {
                // The lookup comes before the questions of credit and licence, so a misspelt name
                // is reported as missing.
                std::optional<Icon> found = set.find(icon);
                if (!found) {
                    fault(use, "no picture '" + icon + "' in the " + set.title + " set");
                    continue;
                }
                if (spec->needs_icon_author) {
                    // Its licence asks for the icon's own author, and the
                    // package names only the set's (no per-icon credits).
                    fault(use,
                          "'" + use.name + "': the " + set.title + " package (" + set.version +
                              ") does not say who drew each icon, and its licence (" + set.licence +
                              ") asks for that author's credit; its pictures cannot be used until the build has "
                              "each icon's author");
                    continue;
                }
                if (set.licence != "MIT") {
                    fault(use,
                          "'" + use.name + "': the " + set.title + " set's licence is " + set.licence +
                              "; the build writes notices for MIT sets only");
                    continue;
                }
                // Stored before the check, so a refused picture is reported once, however many
                // uses follow. The counted fault keeps it from being written.
                it = pictures.emplace(use.name, Picture{&set, icon, false, to_svg(*found)}).first;
                std::string why;
                if (!engine::check_picture(it->second.svg, &why)) {
                    err << use.name << ": refused: " << why << "\n";
                    ++faults;
                }
            }
            // One tinted use is enough, whatever the order of the uses: plain, tinted, plain ends
            // as recoloured.
            it->second.recoloured = it->second.recoloured || use.tinted;
        }
        // Until here nothing in the output folder has been touched, so a run with faults leaves it
        // as it was.
        if (faults > 0) return 1;
        write_pictures(out_dir, pictures);
    } catch (const SetError& e) {
        err << "pictures: " << e.message << "\n";
        return 1;
    }
    return 0;
}

}  // namespace escape_tools
