/*
 * Moves the player's progress between memory and a key-value store. Reading starts from a
 * constructed Progress, whose values serve as the defaults, and overwrites a field when its key
 * passes the checks. Writing goes the other way and, given the progress last written, sets just
 * the keys that differ from it. The hint table travels as one text under one key, turned to and
 * from a list of lists by encode and decode. Index 0 is unused in the per-level arrays, so a level
 * number is its own index.
 */
#include "shell/saved_progress.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "platform/log.h"

namespace shell {

using platform::StoreValue;

bool HintTable::paid(int level, int frame) const {
    if (level < 1 || level > kLevels || frame < 1) return false;
    // Looks up without inserting: a frame asked about must not become a key, since encode takes
    // the highest key as the list's length and equality compares the maps.
    auto it = paid_[static_cast<std::size_t>(level)].find(frame);
    return it != paid_[static_cast<std::size_t>(level)].end() && it->second;
}

// A level or frame outside the range is dropped silently. Frames have no upper limit here, and
// paying twice for one changes nothing.
void HintTable::set_paid(int level, int frame) {
    if (level < 1 || level > kLevels || frame < 1) return;
    paid_[static_cast<std::size_t>(level)][frame] = true;
}

// The empty string at the head of each list fills index 0, so positions match level and frame
// numbers. With frames 1 and 3 of level 2 paid, the text begins ["",[""],["",1,null,1] and the
// other levels follow as [""].
std::string HintTable::encode() const {
    std::string s = "[\"\"";
    for (int n = 1; n <= kLevels; ++n) {
        s += ",[\"\"";
        const auto& m = paid_[static_cast<std::size_t>(n)];
        // The map is ordered, so its last key is the highest paid frame; the list ends there, with
        // null for each unpaid frame before it.
        int last = m.empty() ? 0 : m.rbegin()->first;
        for (int k = 1; k <= last; ++k) s += paid(n, k) ? ",1" : ",null";
        s += "]";
    }
    s += "]";
    return s;
}

// On false, problem says why and this table is unchanged. On true, problem may still hold a
// complaint about a part that was passed over, and the latest complaint replaces earlier ones; it
// is not cleared here, so pass it in empty.
bool HintTable::decode(const std::string& text, std::string& problem) {
    // Each entry past the first of a list takes a comma, or a line of its own:
    // counted before the parser builds a node for each.
    auto entries = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c == ',' || c == '\n'; }));
    if (entries > kMaxEntries) {
        problem = "holds more than " + std::to_string(kMaxEntries) + " entries";
        return false;
    }
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        problem = e.msg;
        return false;
    }
    if (!root.IsSequence()) {
        problem = "not a list";
        return false;
    }
    // Filled aside and copied over this table at the end, so a successful decode replaces the old
    // hints rather than merging with them.
    HintTable t;
    if (root.size() < static_cast<std::size_t>(kLevels + 1))
        problem = "holds " + std::to_string(root.size()) + " entries, not " + std::to_string(kLevels + 1) +
                  "; the missing levels have no paid hints";
    // A short list is read as far as it goes; entries past level 30 are ignored.
    std::size_t levels = std::min<std::size_t>(root.size(), kLevels + 1);
    for (std::size_t n = 1; n < levels; ++n) {
        const YAML::Node& list = root[n];
        if (list.IsNull()) continue;
        if (!list.IsSequence()) {
            problem = "level " + std::to_string(n) + " is not a list; its hints read as unpaid";
            continue;
        }
        // Starts at 1 to skip the filler entry, and stops after frame 999.
        for (std::size_t k = 1; k < list.size() && k < 1000; ++k) {
            const YAML::Node& e = list[k];
            if (e.IsNull()) continue;
            int v = 0;
            try {
                v = e.as<int>();
            } catch (const YAML::Exception&) {
                // An entry that is no integer becomes 0, so it falls into the same "not 1" report
                // below as a wrong number does.
                v = 0;
            }
            if (v == 1) t.set_paid(static_cast<int>(n), static_cast<int>(k));
            else problem = "level " + std::to_string(n) + " entry " + std::to_string(k) + " is not 1; read as unpaid";
        }
    }
    *this = t;
    return true;
}

Progress::Progress() {
    // Levels 1 to 15 and 21 start open; a stored levelopen key can later override this either way.
    for (int n = 1; n <= kLevels; ++n) levelopen[static_cast<std::size_t>(n)] = open_at_start(n);
}

namespace {

template <typename T>
const T* as(const std::optional<StoreValue>& v) {
    // Gives null both for a missing value and for one of another type. The pointer reaches into v,
    // so v must outlive its use.
    return v ? std::get_if<T>(&*v) : nullptr;
}

void bad_key(const std::string& key, const std::string& why) {
    platform::log_warn("save: key \"" + key + "\" " + why + "; its default is used");
}

void read_bool(const platform::KeyValueStore& s, const std::string& key, bool& out) {
    auto v = s.get(key);
    if (!v) return;
    if (auto b = as<bool>(v)) out = *b;
    else bad_key(key, "is not true or false");
}

// Both bounds are inclusive. On any failure out is left untouched, so it must already hold the
// default.
void read_int(const platform::KeyValueStore& s, const std::string& key, std::int64_t& out, std::int64_t lo,
              std::int64_t hi) {
    auto v = s.get(key);
    if (!v) return;
    const std::int64_t* i = as<std::int64_t>(v);
    if (!i) {
        bad_key(key, "is not a whole number");
        return;
    }
    if (*i < lo || *i > hi) {
        bad_key(key, "is out of range (" + std::to_string(*i) + ")");
        return;
    }
    out = *i;
}

// The per-level key names, built once: every save writes all of them.
struct LevelKeys {
    std::array<std::string, kLevels + 1> walkthrough, completed, open;
    LevelKeys() {
        for (int n = 1; n <= kLevels; ++n) {
            auto i = static_cast<std::size_t>(n);
            std::string num = std::to_string(n);
            walkthrough[i] = "Walkthrough_" + num;
            completed[i] = "levelCompletedPoints_" + num;
            open[i] = "levelopen_" + num;
        }
    }
};

// Built on the first call and shared by reading and writing, so both use the same names, such as
// "levelopen_7" for level 7.
const LevelKeys& level_keys() {
    static const LevelKeys keys;
    return keys;
}

}  // namespace

void Progress::read(const platform::KeyValueStore& s) {
    // The upper bound is wide open on purpose: with kMaxCoins here, a balance of 2,000,000,000
    // would be rejected and fall back to the default 10 instead of being cut to 1,000,000,000. A
    // negative balance is rejected.
    read_int(s, "coinPoint", coinPoint, 0, INT64_MAX);
    if (coinPoint > kMaxCoins) {
        // Over the cap is still the player's balance, not damage: keep the most it may hold.
        platform::log_warn("save: key \"coinPoint\" holds " + std::to_string(coinPoint) + ", more than the " +
                           std::to_string(kMaxCoins) + " a balance holds; read as " + std::to_string(kMaxCoins));
        coinPoint = kMaxCoins;
    }
    read_int(s, "mycoinvar", mycoinvar, INT64_MIN, INT64_MAX);
    read_bool(s, "rating_check", rating_check);
    if (auto v = s.get("hintarr")) {
        if (auto text = as<std::string>(v)) {
            std::string problem;
            HintTable t;
            if (t.decode(*text, problem)) {
                hintarr = t;
                // The table was accepted, but some of it could not be read as paid hints.
                if (!problem.empty()) platform::log_warn("save: key \"hintarr\" " + problem);
            } else {
                bad_key("hintarr", "does not read (" + problem + ")");
            }
        } else {
            bad_key("hintarr", "is not a hint table");
        }
    }
    read_int(s, "giftDay", giftDay, 1, 31);
    // The stamps are taken whatever their type, with no check or log. Unlike the other fields, a
    // missing key here replaces the field, leaving it with no value.
    lastFbShare = s.get("lastFbShare");
    lastFbInvite = s.get("lastFbInvite");
    lastTwShare = s.get("lastTwShare");
    lastcommanShare = s.get("lastcommanShare");
    const LevelKeys& keys = level_keys();
    for (std::size_t i = 1; i <= kLevels; ++i) {
        read_bool(s, keys.walkthrough[i], Walkthrough[i]);
        read_bool(s, keys.completed[i], levelCompletedPoints[i]);
        read_bool(s, keys.open[i], levelopen[i]);
    }
    read_bool(s, "isFacebookAvaiable", isFacebookAvaiable);
    read_bool(s, "isFacebookAvaiable1", isFacebookAvaiable1);
    read_bool(s, "isTwitterAvaiable", isTwitterAvaiable);
    read_bool(s, "commanShare", commanShare);
}

// With no w, all three keys are set.
void Progress::write_balance(platform::KeyValueStore& s, const Progress* w) const {
    if (!w || w->mycoinvar != mycoinvar) s.set("mycoinvar", mycoinvar);
    if (!w || w->coinPoint != coinPoint) s.set("coinPoint", coinPoint);
    if (!w || w->rating_check != rating_check) s.set("rating_check", rating_check);
}

void Progress::write_progress(platform::KeyValueStore& s, const Progress* w) const {
    // One newly paid frame rewrites the whole table, as it is a single value in the store.
    if (!w || !(w->hintarr == hintarr)) s.set("hintarr", hintarr.encode());
    if (!w || w->giftDay != giftDay) s.set("giftDay", giftDay);
    // A stamp with no value is not written: it stays as the store has it.
    auto stamp = [&s](const char* key, const std::optional<StoreValue>& v, const std::optional<StoreValue>* was) {
        // Compares the optionals themselves, so a stamp that had no value in w and has one now
        // counts as changed.
        if (v && !(was && *was == v)) s.set(key, *v);
    };
    stamp("lastFbShare", lastFbShare, w ? &w->lastFbShare : nullptr);
    stamp("lastFbInvite", lastFbInvite, w ? &w->lastFbInvite : nullptr);
    stamp("lastTwShare", lastTwShare, w ? &w->lastTwShare : nullptr);
    stamp("lastcommanShare", lastcommanShare, w ? &w->lastcommanShare : nullptr);
    const LevelKeys& keys = level_keys();
    for (std::size_t i = 1; i <= kLevels; ++i) {
        if (!w || w->Walkthrough[i] != Walkthrough[i]) s.set(keys.walkthrough[i], Walkthrough[i]);
        if (!w || w->levelCompletedPoints[i] != levelCompletedPoints[i])
            s.set(keys.completed[i], levelCompletedPoints[i]);
        if (!w || w->levelopen[i] != levelopen[i]) s.set(keys.open[i], levelopen[i]);
    }
    // The member pointer picks the same field out of w that v was taken from; the two arguments
    // must name one field, or the comparison is meaningless.
    auto flag = [&s, w](const char* key, bool v, bool Progress::*field) {
        if (!w || w->*field != v) s.set(key, v);
    };
    flag("isFacebookAvaiable", isFacebookAvaiable, &Progress::isFacebookAvaiable);
    flag("isFacebookAvaiable1", isFacebookAvaiable1, &Progress::isFacebookAvaiable1);
    flag("isTwitterAvaiable", isTwitterAvaiable, &Progress::isTwitterAvaiable);
    flag("commanShare", commanShare, &Progress::commanShare);
}

}  // namespace shell
