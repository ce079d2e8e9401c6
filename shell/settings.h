#pragma once
// The game's configuration values: advertising unit identifiers, the rating
// prompt's application identifier, the maker's store addresses, the product
// pages of the more-games panel, the walkthrough video pages and the
// reachability address. They come from the settings file shipped with the
// game (data/settings.yaml, compiled by the build into settings.data like the
// level files), over which a user's YAML file may set any key.
//
// Every value is checked on load: addresses must be http or https; a missing
// or refused value switches its feature off, with one log line.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace shell {

struct Settings {
    std::string banner_unit;
    std::string interstitial_unit;
    std::string rewarded_unit;
    std::string rating_app_id;
    std::string developer_page;  // the maker's page in the store (main page's more-games button)
    std::string store_page;      // the maker's store page linked from every level
    std::array<std::string, 3> product_pages;
    std::array<std::string, 31> walkthroughs;  // index = level number 1..30; [0] unused
    // Empty: no reachability check, the network notice never shows.
    std::string reachability_address;
    // Where saved progress lives; empty: the user's data folder.
    std::string save_folder;
};

// Reads `shipped`, then `user` over it (either may be absent), and validates.
// Either may be compiled or YAML (compiled on the fly, refusing what the
// build refuses: bad syntax, a key given twice, ...). Problems are logged with
// the file, the line and the key; they never stop the game.
Settings load_settings(const std::filesystem::path& shipped, const std::filesystem::path& user);
// Reads settings from YAML text (tests); `origin` names it in log lines.
void apply_settings_text(Settings& s, const std::string& text, const std::string& origin);
// Logs and clears every value that would not work.
void validate_settings(Settings& s);

// $XDG_CONFIG_HOME/escape/settings.yaml, else ~/.config/escape/settings.yaml.
std::filesystem::path user_settings_file();
// $XDG_DATA_HOME/escape, else ~/.local/share/escape.
std::filesystem::path default_save_folder();
// A path as the trace shows it: the home folder as "~", so the player's
// account name stays out of the log.
std::string path_for_log(const std::filesystem::path& p);

}  // namespace shell
