#include "platform/events.h"

#include <algorithm>

namespace platform {

const char* event_name(EventType t) {
    switch (t) {
        case EventType::press: return "press";
        case EventType::release: return "release";
        case EventType::click: return "click";
        case EventType::pointer_move: return "pointer_move";
        case EventType::roll_over: return "roll_over";
        case EventType::roll_out: return "roll_out";
        case EventType::stage_leave: return "stage_leave";
        case EventType::added: return "added";
    }
    return "?";
}

bool ListenerTable::add(EventType type, const std::string& key, Handler handler) {
    if (has(type, key)) return false;
    entries_.push_back({type, key, std::make_shared<Handler>(std::move(handler))});
    types_ |= bit(type);
    return true;
}

bool ListenerTable::remove(EventType type, const std::string& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.type == type && e.key == key; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    recount_types();
    return true;
}

void ListenerTable::recount_types() {
    types_ = 0;
    for (const auto& e : entries_) types_ |= bit(e.type);
}

bool ListenerTable::has(EventType type, const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.type == type && e.key == key; });
}

void ListenerTable::clear() {
    entries_.clear();
    types_ = 0;
}

void ListenerTable::dispatch(Event& e) {
    // Most objects on a pointer's path listen for nothing of this type.
    if (!has_any(e.type)) return;
    // Snapshot the handlers: a handler may add or remove listeners, or drop
    // the object that owns this table. Each entry is re-checked before it runs.
    // Mostly one handler listens: it is held without building a list.
    std::shared_ptr<Handler> first;
    std::vector<std::shared_ptr<Handler>> more;
    for (const auto& en : entries_) {
        if (en.type != e.type) continue;
        if (!first) first = en.handler;
        else more.push_back(en.handler);
    }
    auto owner = e.current_target;  // keeps the table alive for the loop
    auto run = [&](const std::shared_ptr<Handler>& h) {
        bool still = std::any_of(entries_.begin(), entries_.end(),
                                 [&](const Entry& en) { return en.type == e.type && en.handler == h; });
        if (!still) return;
        ++handlers_run_;
        (*h)(e);
    };
    run(first);
    for (auto& h : more) run(h);
}

}  // namespace platform
