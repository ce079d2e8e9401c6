#include "shell/settings.h"

#include <yaml-cpp/yaml.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/log.h"
#include "platform/services.h"

namespace shell {

namespace {

std::string where(const std::string& origin, const YAML::Node& n) {
    auto m = n.Mark();
    if (m.line >= 0) return origin + ":" + std::to_string(m.line + 1);
    return origin;
}

// Takes a scalar at `node[key]` into `out` when present; null sets it empty.
void take(const YAML::Node& node, const char* key, std::string& out, const std::string& origin) {
    if (!node || !node.IsMap()) return;
    YAML::Node v = node[key];
    if (!v.IsDefined()) return;
    if (v.IsNull()) {
        out.clear();
        return;
    }
    if (!v.IsScalar()) {
        platform::log_warn("settings: " + where(origin, v) + ": \"" + key + "\" must be a single value; ignored");
        return;
    }
    out = v.as<std::string>();
}

bool plain_identifier(const std::string& s) {
    for (unsigned char c : s)
        if (c < ' ' || c == 0x7F) return false;
    return true;
}

}  // namespace

void apply_settings_text(Settings& s, const std::string& text, const std::string& origin) {
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        platform::log_error("settings: " + origin + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg +
                            "; the file is ignored");
        return;
    }
    if (root.IsNull()) return;
    if (!root.IsMap()) {
        platform::log_error("settings: " + origin + ": expected a map of keys; the file is ignored");
        return;
    }
    take(root, "save_folder", s.save_folder, origin);
    take(root, "reachability_address", s.reachability_address, origin);
    take(root, "rating_app_id", s.rating_app_id, origin);
    if (auto ads = root["ad_units"]) {
        take(ads, "banner", s.banner_unit, origin);
        take(ads, "interstitial", s.interstitial_unit, origin);
        take(ads, "rewarded_video", s.rewarded_unit, origin);
    }
    if (auto store = root["store"]) {
        take(store, "developer_page", s.developer_page, origin);
        take(store, "store_page", s.store_page, origin);
    }
    if (auto products = root["products"]) {
        if (!products.IsSequence()) {
            platform::log_warn("settings: " + where(origin, products) + ": \"products\" must be a list; ignored");
        } else {
            for (std::size_t i = 0; i < products.size(); ++i) {
                if (i >= s.product_pages.size()) {
                    platform::log_warn("settings: " + where(origin, products[i]) + ": only three products are shown");
                    break;
                }
                s.product_pages[i] = products[i].IsScalar() ? products[i].as<std::string>() : std::string();
            }
        }
    }
    if (auto walks = root["walkthroughs"]) {
        if (!walks.IsMap()) {
            platform::log_warn("settings: " + where(origin, walks) +
                               ": \"walkthroughs\" must map level numbers to addresses; ignored");
        } else {
            for (auto it = walks.begin(); it != walks.end(); ++it) {
                YAML::Node key = it->first;
                YAML::Node value = it->second;
                int n = 0;
                try {
                    n = key.as<int>();
                } catch (const YAML::Exception&) {
                    n = 0;
                }
                if (n < 1 || n > 30) {
                    platform::log_warn("settings: " + where(origin, key) +
                                       ": walkthrough key must be a level number 1 to 30; ignored");
                    continue;
                }
                s.walkthroughs[static_cast<std::size_t>(n)] =
                    value.IsScalar() ? value.as<std::string>() : std::string();
            }
        }
    }
}

void validate_settings(Settings& s) {
    auto address = [](std::string& v, const std::string& what) {
        if (v.empty()) {
            platform::log_info("settings: no " + what + "; it is switched off");
        } else if (!platform::is_web_address(v)) {
            platform::log_warn("settings: the " + what + " is not an http or https address; it is switched off");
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
    for (std::size_t i = 0; i < s.product_pages.size(); ++i)
        address(s.product_pages[i], "product page " + std::to_string(i + 1));
    for (std::size_t n = 1; n <= 30; ++n) address(s.walkthroughs[n], "walkthrough video of level " + std::to_string(n));
    // The save folder must not depend on where the game was started from.
    if (!s.save_folder.empty()) {
        const char* home = std::getenv("HOME");
        bool has_home = home && *home == '/';
        if (has_home && (s.save_folder == "~" || s.save_folder.rfind("~/", 0) == 0)) {
            s.save_folder = std::string(home) + s.save_folder.substr(1);
        } else if (s.save_folder[0] != '/') {
            platform::log_warn("settings: the save folder \"" + s.save_folder +
                               "\" is not a full path (/... or ~/...); the default folder is used");
            s.save_folder.clear();
        }
    }
    if (s.reachability_address.empty()) {
        platform::log_info("settings: no reachability address; the network check is skipped");
    } else if (!platform::is_web_address(s.reachability_address)) {
        platform::log_warn("settings: the reachability address is not http or https; the network check is skipped");
        s.reachability_address.clear();
    }
}

Settings load_settings(const std::filesystem::path& shipped, const std::filesystem::path& user) {
    Settings s;
    auto read = [&s](const std::filesystem::path& p, bool must_exist) {
        std::ifstream in(p);
        if (!in) {
            if (must_exist) platform::log_error("settings: cannot read " + path_for_log(p) + "; every configured feature is off");
            return;
        }
        std::stringstream text;
        text << in.rdbuf();
        apply_settings_text(s, text.str(), path_for_log(p));
    };
    read(shipped, true);
    std::error_code ec;
    if (!user.empty() && std::filesystem::exists(user, ec)) read(user, false);
    validate_settings(s);
    return s;
}

namespace {
std::filesystem::path home_based(const char* xdg_var, const char* fallback) {
    if (const char* x = std::getenv(xdg_var); x && *x == '/') return std::filesystem::path(x) / "escape";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / fallback / "escape";
    return std::filesystem::path(".") / "escape-data";
}
}  // namespace

std::filesystem::path user_settings_file() { return home_based("XDG_CONFIG_HOME", ".config") / "settings.yaml"; }

std::filesystem::path default_save_folder() { return home_based("XDG_DATA_HOME", ".local/share"); }

std::string path_for_log(const std::filesystem::path& p) {
    std::string s = p.string();
    const char* h = std::getenv("HOME");
    if (!h || !*h) return s;
    std::string home = std::filesystem::path(h).lexically_normal().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (home.size() <= 1) return s;
    if (s == home) return "~";
    if (s.size() > home.size() && s.compare(0, home.size(), home) == 0 && s[home.size()] == '/')
        return "~" + s.substr(home.size());
    return s;
}

}  // namespace shell
