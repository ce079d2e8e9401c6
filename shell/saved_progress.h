#pragma once
// What the app remembers between runs, as the fields of the store "room1":
// the coin balance, opened, completed and walked-through levels, paid room
// hints, the day of the last daily spin, four day stamps, four offer-tile
// flags and whether the player has rated the app.
//
// Reading checks every key's type and range: a key that is missing, null, of
// the wrong type or out of range keeps its default (the bad ones are logged),
// so a damaged store loses only what cannot be read.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/key_value_store.h"

namespace shell {

constexpr int kLevels = 30;
constexpr int kStartCoins = 10;
// The most coins a balance holds: earning stops there, and a larger stored
// balance reads as this.
constexpr std::int64_t kMaxCoins = 1'000'000'000;

// Paid hints: for each level 1..30, the hint-panel frames paid for.
class HintTable {
public:
    bool paid(int level, int frame) const;
    void set_paid(int level, int frame);
    // Stored as text: a list of 31 lists, [[""],[""],[ "", null, 1 ], ...].
    std::string encode() const;
    // False when the text is not such a list, or holds more than kMaxEntries
    // entries; short or odd tables keep what reads.
    bool decode(const std::string& text, std::string& problem);
    // Thirty levels of a thousand hint frames each (a level has a handful);
    // a larger table is not parsed at all.
    static constexpr std::size_t kMaxEntries = 31'000;
    friend bool operator==(const HintTable&, const HintTable&) = default;

private:
    std::array<std::map<int, bool>, kLevels + 1> paid_;
};

struct Progress {
    std::int64_t coinPoint = kStartCoins;
    std::int64_t mycoinvar = 0;
    bool rating_check = false;
    HintTable hintarr;
    std::int64_t giftDay = 1;
    // Read at start and written back as they were, "no value" included.
    std::optional<platform::StoreValue> lastFbShare, lastFbInvite, lastTwShare, lastcommanShare;
    std::array<bool, kLevels + 1> Walkthrough{};
    std::array<bool, kLevels + 1> levelCompletedPoints{};
    std::array<bool, kLevels + 1> levelopen{};
    bool isFacebookAvaiable = false;
    bool isFacebookAvaiable1 = false;
    bool isTwitterAvaiable = false;
    bool commanShare = false;

    Progress();
    static bool open_at_start(int level) { return (level >= 1 && level <= 15) || level == 21; }

    // Adds earned coins, up to kMaxCoins.
    void earn(std::int64_t coins) { coinPoint = coins >= kMaxCoins - coinPoint ? kMaxCoins : coinPoint + coins; }

    void read(const platform::KeyValueStore& store);
    // The balance keys: mycoinvar, coinPoint, rating_check. Given the progress
    // these keys were last written from, into the same store, only the keys
    // that changed since: the store keeps what was set until it is written.
    void write_balance(platform::KeyValueStore& store, const Progress* written = nullptr) const;
    // The progress keys: hint table, spin day, day stamps, per-level flags,
    // offer-tile flags; only those changed since `written`, as above.
    void write_progress(platform::KeyValueStore& store, const Progress* written = nullptr) const;
};

}  // namespace shell
