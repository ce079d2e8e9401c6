/*
 * Holds values in two maps, so a write can be read back at once but counts as stored only after a
 * successful flush.
 */
#include "platform/key_value_store.h"

namespace platform {

std::optional<StoreValue> MemoryStore::get(const std::string& key) const {
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
    if (auto it = flushed_.find(key); it != flushed_.end()) return it->second;
    return std::nullopt;
}

bool MemoryStore::flush() {
    last_flush_ok_ = !fail_flushes;
    // pending_ stays whole for the next flush.
    if (fail_flushes) return false;
    for (auto& [k, v] : pending_) flushed_[k] = v;
    pending_.clear();
    return true;
}

std::vector<std::string> MemoryStore::keys() const {
    // The map merges keys present in both and sorts them.
    std::map<std::string, bool> all;
    for (const auto& [k, v] : flushed_) all[k] = true;
    for (const auto& [k, v] : pending_) all[k] = true;
    std::vector<std::string> out;
    for (const auto& [k, v] : all) out.push_back(k);
    return out;
}

}  // namespace platform
