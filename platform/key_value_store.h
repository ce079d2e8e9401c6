#pragma once
// A local key-value store, flushed after writes. The shell owns its keys and
// the durable implementation; this is the interface and an in-memory double.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using StoreValue = std::variant<bool, std::int64_t, double, std::string, std::vector<std::int64_t>>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<StoreValue> get(const std::string& key) const = 0;
    virtual void set(const std::string& key, StoreValue value) = 0;
    // Writes everything set since the last flush as one unit; false on failure
    // (what was set stays pending and goes out with the next flush).
    virtual bool flush() = 0;
    virtual std::vector<std::string> keys() const = 0;
    // False while what is set cannot be kept: the last flush failed, or the
    // store could not be opened for writing at all. The next flush tries again.
    virtual bool saves_kept() const { return true; }
    // Another running copy of the game holds the store: nothing this run sets
    // is ever written.
    virtual bool held_by_another_copy() const { return false; }
};

class MemoryStore : public KeyValueStore {
public:
    std::optional<StoreValue> get(const std::string& key) const override;
    void set(const std::string& key, StoreValue value) override { pending_[key] = std::move(value); }
    bool flush() override;
    std::vector<std::string> keys() const override;
    bool saves_kept() const override { return last_flush_ok_; }
    // What the last successful flush wrote.
    const std::map<std::string, StoreValue>& flushed() const { return flushed_; }
    bool fail_flushes = false;  // tests: make flushes fail

private:
    std::map<std::string, StoreValue> flushed_;
    std::map<std::string, StoreValue> pending_;
    bool last_flush_ok_ = true;
};

}  // namespace platform
