/*
 * Fills a Settings from up to two data files, then clears the values that cannot be used. Each
 * file is parsed into a tree of DataNode, which apply_settings walks key by key, writing just the
 * fields whose keys it meets, so a later file overrides an earlier one field by field. The readers
 * store strings unchecked, so validate_settings has to run after the last file; from then on an
 * empty string is what marks a value as not set. A LevelError raised by a read is logged here and
 * does not reach the caller. The path functions at the end work from the environment alone.
 */
#include "shell/settings.h"

#include <cstdlib>
#include <system_error>

#include "engine/data_file.h"
#include "platform/log.h"
#include "platform/services.h"

namespace shell {

namespace {

using engine::DataNode;

std::string where(const DataNode& n) { return n.file() + ":" + std::to_string(n.line()); }

// A key given no value empties its setting.
void take(const DataNode& v, std::string_view key, std::string& out) {
    if (!v.present()) {
        out.clear();
        return;
    }
    // A map or list where one value belongs leaves the setting as it was, so a value from the
    // shipped file survives a malformed override.
    if (!v.is_scalar()) {
        platform::log_warn("settings: " + where(v) + ": \"" + std::string(key) + "\" must be a single value; ignored");
        return;
    }
    out = v.as_string();
}

// Ties a key to the string it fills. The pointer leads into the caller's Settings, which must
// outlive the take_group call.
struct Field {
    std::string_view key;
    std::string* out;
};

// Keys this game does not read (a typo, or a key of another version): all
// of a file's go into one log line, the first few by name and line.
class UnknownKeys {
public:
    void add(std::string key, const DataNode& where) {
        // Each key is counted but only the first five are kept as text, so the log line stays
        // short however many there are: with seven unknown keys, five are named and log() ends
        // with "and 2 more".
        if (++count_ <= kNamed) named_ += (named_.empty() ? "\"" : ", \"") + key + "\" (line " + std::to_string(where.line()) + ")";
    }
    void log(const std::string& file) const {
        if (count_ == 0) return;
        std::string line = "settings: " + file + ": ";
        line += count_ == 1 ? "unknown key " + named_ : std::to_string(count_) + " unknown keys: " + named_;
        if (count_ > kNamed) line += " and " + std::to_string(count_ - kNamed) + " more";
        platform::log_warn(line + (count_ == 1 ? "; it is ignored" : "; they are ignored"));
    }

private:
    static constexpr std::size_t kNamed = 5;
    std::size_t count_ = 0;
    std::string named_;
};

// The keys of a group that this game reads; any other is reported.
void take_group(const DataNode& group, std::string_view name, std::initializer_list<Field> fields, UnknownKeys& unknown) {
    // A group that is not a map leaves its settings as they were.
    if (!group.is_map()) return;
    group.each([&](std::string_view key, const DataNode& v) {
        for (const Field& f : fields) {
            if (key == f.key) {
                // This return ends the lambda for the current key only; the walk goes on with the
                // next one.
                take(v, key, *f.out);
                return;
            }
        }
        unknown.add(std::string(name) + "." + std::string(key), v);
    });
}

// Fills the slots by position from the first. A shorter list leaves the later slots alone: with A,
// B, C already set, a list holding just X gives X, B, C.
void take_products(Settings& s, const DataNode& products) {
    if (!products.present()) return;
    if (!products.is_list()) {
        platform::log_warn("settings: " + where(products) + ": \"products\" must be a list; ignored");
        return;
    }
    std::size_t i = 0;
    for (const DataNode& p : products.list()) {
        if (i >= s.product_pages.size()) {
            platform::log_warn("settings: " + where(p) + ": only three products are shown");
            break;
        }
        // An entry that is not a single value still takes its slot, emptied, so the products after
        // it keep their positions.
        s.product_pages[i++] = p.is_scalar() ? p.as_string() : std::string();
    }
}

void take_walkthroughs(Settings& s, const DataNode& walks) {
    if (!walks.present()) return;
    if (!walks.is_map()) {
        platform::log_warn("settings: " + where(walks) + ": \"walkthroughs\" must map level numbers to addresses; ignored");
        return;
    }
    walks.each([&](std::string_view key, const DataNode& value) {
        int n = 0;
        try {
            n = engine::whole_number(std::string(key), value);
        } catch (const engine::LevelError&) {
            // Zero is outside the accepted range, so a key that is no number gets the same warning
            // as one out of range.
            n = 0;
        }
        // Must come before the indexing below: the array has 31 elements and slot 0 stands for no
        // level.
        if (n < 1 || n > 30) {
            platform::log_warn("settings: " + where(value) + ": walkthrough key must be a level number 1 to 30; ignored");
            return;
        }
        s.walkthroughs[static_cast<std::size_t>(n)] = value.is_scalar() ? value.as_string() : std::string();
    });
}

// Can run several times over the same Settings, since a key that the tree lacks leaves its field
// untouched.
void apply_settings(Settings& s, const DataNode& root) {
    if (!root.present()) return;
    if (!root.is_map()) {
        platform::log_error("settings: " + root.file() + ": expected a map of keys; the file is ignored");
        return;
    }
    UnknownKeys unknown;
    root.each([&](std::string_view key, const DataNode& v) {
        if (key == "save_folder") take(v, key, s.save_folder);
        else if (key == "reachability_address") take(v, key, s.reachability_address);
        else if (key == "rating_app_id") take(v, key, s.rating_app_id);
        else if (key == "ad_units")
            take_group(v, key,
                       {{"banner", &s.banner_unit}, {"interstitial", &s.interstitial_unit},
                        {"rewarded_video", &s.rewarded_unit}},
                       unknown);
        else if (key == "store")
            take_group(v, key, {{"developer_page", &s.developer_page}, {"store_page", &s.store_page}}, unknown);
        else if (key == "products") take_products(s, v);
        else if (key == "walkthroughs") take_walkthroughs(s, v);
        else unknown.add(std::string(key), v);
    });
    // Logged once the whole tree is walked, so keys from inside groups and from the top level
    // share one line.
    unknown.log(root.file());
}

// Reads one settings file (compiled, or YAML compiled on the fly) over `s`.
template <typename Read>
void read_settings(Settings& s, const Read& read, const char* otherwise) {
    try {
        // The read finishes before anything is applied, so a file that fails to parse leaves the
        // settings as they were.
        apply_settings(s, read());
    } catch (const engine::LevelError& e) {
        platform::log_error("settings: " + std::string(e.what()) + otherwise);
    }
}

bool plain_identifier(const std::string& s) {
    // Taken as unsigned char so that the bytes of UTF-8 text, 0x80 and up, do not turn negative
    // where char is signed and pass for control characters.
    for (unsigned char c : s)
        if (c < ' ' || c == 0x7F) return false;
    return true;
}

}  // namespace

// Does not validate; a caller that needs checked values calls validate_settings afterwards.
void apply_settings_text(Settings& s, const std::string& text, const std::string& origin) {
    read_settings(s, [&] { return engine::read_data(text, origin); }, "; the file is ignored");
}

void validate_settings(Settings& s) {
    // What a setting is called in the log, "what" or "what N": the name is
    // only put together when a line is written.
    auto named = [](std::string_view what, std::size_t n) {
        std::string name(what);
        // Zero means the setting has no number, which is why products are passed as i + 1.
        if (n) name += " " + std::to_string(n);
        return name;
    };
    auto address = [&](std::string& v, std::string_view what, std::size_t n = 0) {
        // Empty comes first, because a setting left out is normal and gets an info line, while a
        // refused value gets a warning. The length is tested before the address is examined.
        if (v.empty()) {
            platform::log_info("settings: no " + named(what, n) + "; it is switched off");
        } else if (v.size() > platform::kMaxWebAddressBytes) {
            platform::log_warn("settings: the " + named(what, n) + " is " + std::to_string(v.size()) +
                               " bytes long; an address is at most " + std::to_string(platform::kMaxWebAddressBytes) +
                               " bytes; it is switched off");
            v.clear();
        } else if (!platform::is_web_address(v)) {
            platform::log_warn("settings: the " + named(what, n) + " is not an http or https address; it is switched off");
            v.clear();
        }
    };
    auto ident = [](std::string& v, const std::string& what) {
        if (v.empty()) {
            platform::log_info("settings: no " + what + "; it is switched off");
        } else if (!plain_identifier(v)) {
            platform::log_warn("settings: the " + what + " holds control characters; it is switched off");
            v.clear();
        }
    };
    ident(s.banner_unit, "banner ad unit");
    ident(s.interstitial_unit, "interstitial ad unit");
    ident(s.rewarded_unit, "rewarded video ad unit");
    ident(s.rating_app_id, "rating prompt application identifier");
    address(s.developer_page, "developer page address");
    address(s.store_page, "store page address");
    for (std::size_t i = 0; i < s.product_pages.size(); ++i) address(s.product_pages[i], "product page", i + 1);
    for (std::size_t n = 1; n <= 30; ++n) address(s.walkthroughs[n], "walkthrough video of level", n);
    // The save folder must not depend on where the game was started from.
    if (!s.save_folder.empty()) {
        const char* home = std::getenv("HOME");
        // A relative HOME would make the expanded folder depend on the working directory, so it
        // counts as no home at all.
        bool has_home = home && *home == '/';
        if (has_home && (s.save_folder == "~" || s.save_folder.rfind("~/", 0) == 0)) {
            // Dropping the tilde keeps the slash: with HOME=/home/u, "~/saves" becomes
            // "/home/u/saves" and "~" alone becomes "/home/u". A form such as "~bob/saves" is not
            // expanded and is refused below.
            s.save_folder = std::string(home) + s.save_folder.substr(1);
        } else if (s.save_folder[0] != '/') {
            platform::log_warn("settings: the save folder \"" + s.save_folder +
                               "\" is not a full path (/... or ~/...); the default folder is used");
            s.save_folder.clear();
        }
    }
    // Kept apart from the address checks above because its log lines name a different consequence,
    // the skipped network check.
    if (s.reachability_address.empty()) {
        platform::log_info("settings: no reachability address; the network check is skipped");
    } else if (s.reachability_address.size() > platform::kMaxWebAddressBytes) {
        platform::log_warn("settings: the reachability address is " + std::to_string(s.reachability_address.size()) +
                           " bytes long; an address is at most " + std::to_string(platform::kMaxWebAddressBytes) +
                           " bytes; the network check is skipped");
        s.reachability_address.clear();
    } else if (!platform::is_web_address(s.reachability_address)) {
        platform::log_warn("settings: the reachability address is not http or https; the network check is skipped");
        s.reachability_address.clear();
    }
}

Settings load_settings(const std::filesystem::path& shipped, const std::filesystem::path& user) {
    Settings s;
    read_settings(s, [&] { return engine::read_data_file(shipped.string(), path_for_log(shipped)); },
                  "; every configured feature is off");
    std::error_code ec;
    // A user file is optional, so its absence passes without a log line. The error_code overload
    // keeps a failed lookup from throwing; it counts as absent.
    if (!user.empty() && std::filesystem::exists(user, ec))
        read_settings(s, [&] { return engine::read_data_file(user.string(), path_for_log(user)); },
                      "; the file is ignored");
    // Runs once, on the merged result: a user's value that is refused ends up empty and does not
    // fall back to the shipped one.
    validate_settings(s);
    return s;
}

namespace {
std::filesystem::path home_based(const char* xdg_var, const char* fallback) {
    // Only an absolute path is accepted, as the XDG base directory rules ask; an unset, empty or
    // relative variable moves on to HOME.
    if (const char* x = std::getenv(xdg_var); x && *x == '/') return std::filesystem::path(x) / "escape";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / fallback / "escape";
    // Last resort with neither variable usable: a folder under the current directory.
    return std::filesystem::path(".") / "escape-data";
}
}  // namespace

std::filesystem::path user_settings_file() { return home_based("XDG_CONFIG_HOME", ".config") / "settings.yaml"; }

std::filesystem::path default_save_folder() { return home_based("XDG_DATA_HOME", ".local/share"); }

std::string path_for_log(const std::filesystem::path& p) {
    std::string s = p.string();
    const char* h = std::getenv("HOME");
    if (!h || !*h) return s;
    // Normalised so that a HOME written with doubled slashes or dots still matches.
    std::string home = std::filesystem::path(h).lexically_normal().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // With HOME set to "/" every absolute path would match, so nothing is shortened.
    if (home.size() <= 1) return s;
    if (s == home) return "~";
    // The character after the prefix must be a slash, or a sibling folder would match: with home
    // /home/u, "/home/u/x" becomes "~/x" while "/home/u2/x" stays whole.
    if (s.size() > home.size() && s.compare(0, home.size(), home) == 0 && s[home.size()] == '/')
        return "~" + s.substr(home.size());
    return s;
}

}  // namespace shell
