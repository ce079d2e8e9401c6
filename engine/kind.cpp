/*
 * Maps kind names to their build functions and gives those functions shared checks on level data.
 * The table is filled on the first use of the registry. A build function then gets a KindBuild,
 * whose helpers report undeclared flags, absent parts and too few frames against the data node
 * concerned.
 */
#include "engine/kind.h"

#include "platform/log.h"

namespace engine {

KindRegistry& KindRegistry::instance() {
    static KindRegistry registry;
    // The static initialiser runs registration once, on the first call; it passes the registry in
    // because calling instance() from there would re-enter this initialisation.
    static const bool registered = (register_all_kinds(registry), true);
    (void)registered;
    return registry;
}

void KindRegistry::add(const std::string& kind_name, KindFactory factory) {
    if (factories_.count(kind_name)) {
        platform::log_error("kind '" + kind_name + "' registered twice; the first stays");
        return;
    }
    factories_[kind_name] = std::move(factory);
}

const KindFactory* KindRegistry::find(const std::string& kind_name) const {
    auto it = factories_.find(kind_name);
    // The pointer stays valid as further kinds are added, since map insertion moves no entries.
    return it == factories_.end() ? nullptr : &it->second;
}

std::vector<std::string> KindRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : factories_) out.push_back(k);
    return out;
}

std::string KindBuild::flag(const DataNode& where, const std::string& name) const {
    // The name may be derived, such as circle1_hitted from prefix circle; `where` only places the
    // error.
    if (!level.var.has_flag(name)) where.fail("undeclared flag '" + name + "' (declare it under var.flags)");
    return name;
}

std::vector<std::string> KindBuild::flags(const DataNode& where) const {
    std::vector<std::string> out;
    if (!where.present()) return out;
    // A bare name counts as a list of one.
    if (where.is_scalar()) return {flag(where, where.as_string())};
    where.each_item([&](const DataNode& e) { out.push_back(flag(e, e.as_string())); });
    return out;
}

void KindBuild::require_part(const std::string& name, int frame) const {
    if (!tmpl.part_on_frame(name, frame))
        node.fail("needs a part '" + name + "' standing on frame " + std::to_string(frame));
}

void KindBuild::require_frames(int n) const {
    if (tmpl.frames < n) node.fail("needs at least " + std::to_string(n) + " frames (has " + std::to_string(tmpl.frames) + ")");
}

void KindBuild::room_ref(const DataNode& where, const std::string& label) const {
    // Without a collecting list the reference is dropped.
    if (room_refs) room_refs->emplace_back(where, label);
}

}  // namespace engine
