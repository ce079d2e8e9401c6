#pragma once
// Event types and the keyed listener table every display object carries.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace platform {

class DisplayObject;
class Scope;

enum class EventType {
    press,         // pointer went down on the object (bubbles)
    release,       // pointer went up over the object (bubbles; on the stage: up anywhere)
    click,         // down and up on the same object (bubbles)
    pointer_move,  // pointer moved over the object (bubbles; on the stage: any move)
    roll_over,     // pointer entered the object or one of its children (does not bubble)
    roll_out,      // pointer left it (does not bubble)
    stage_leave,   // pointer left the stage (stage only)
    added,         // the object was added to a parent
};

const char* event_name(EventType t);

struct Event {
    EventType type;
    std::shared_ptr<DisplayObject> target;          // where the event started
    std::shared_ptr<DisplayObject> current_target;  // whose listener runs
    Point stage_point;                              // pointer position in stage coordinates
};

using Handler = std::function<void(Event&)>;

// Listeners are keyed by (type, key): adding the same key again for the same
// type changes nothing, so a handler wired twice still runs once per event.
// Removal during dispatch is safe: dispatch re-checks each entry before
// calling it.
class ListenerTable {
public:
    // Returns false when (type, key) was already registered.
    bool add(EventType type, const std::string& key, Handler handler);
    bool remove(EventType type, const std::string& key);
    bool has(EventType type, const std::string& key) const;
    // Asked for every object on a pointer's path, so answered from a mask of
    // the types present rather than a search.
    bool has_any(EventType type) const { return (types_ & bit(type)) != 0; }
    void clear();
    void dispatch(Event& e);
    // How many handlers have run, in any table: while it stands still, no
    // game code has run and nothing on the display has changed because of input.
    static std::uint64_t handlers_run() { return handlers_run_; }

private:
    struct Entry {
        EventType type;
        std::string key;
        std::shared_ptr<Handler> handler;
    };
    static constexpr std::uint32_t bit(EventType t) { return 1u << static_cast<unsigned>(t); }
    void recount_types();
    std::vector<Entry> entries_;
    std::uint32_t types_ = 0;  // bit per type with at least one entry
    static inline std::uint64_t handlers_run_ = 0;
};

}  // namespace platform
