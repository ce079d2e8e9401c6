/*
 * Keeps two maps, one of flags and one of numbers, where an entry holds its current value beside
 * its initial one. Declaring is what creates entries; reads and writes look names up with find, so
 * a misspelt name never adds a field but raises the shared fault count.
 */
#include "engine/var.h"

#include "platform/log.h"

namespace engine {

Var::Var() {
    declare_flag(kPause);
    declare_number(kGameScore, 0);
    declare_number(kCframe, 0);
}

// Declaring a name again replaces both its value and its initial value.
void Var::declare_flag(const std::string& name, bool initial) { flags_[name] = Flag{initial, initial}; }

void Var::declare_number(const std::string& name, double initial) { numbers_[name] = Number{initial, initial}; }

std::vector<std::string> Var::flag_names() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : flags_) out.push_back(k);
    return out;
}

bool Var::get(const std::string& name) const {
    auto it = flags_.find(name);
    if (it == flags_.end()) {
        ++faults_;
        platform::log_error("Var: read of undeclared flag '" + name + "' (reads false)");
        return false;
    }
    return it->second.value;
}

void Var::set(const std::string& name, bool value) {
    auto it = flags_.find(name);
    if (it == flags_.end()) {
        ++faults_;
        platform::log_error("Var: write of undeclared flag '" + name + "' ignored");
        return;
    }
    it->second.value = value;
}

double Var::number(const std::string& name) const {
    auto it = numbers_.find(name);
    if (it == numbers_.end()) {
        ++faults_;
        platform::log_error("Var: read of undeclared number '" + name + "' (reads 0)");
        return 0;
    }
    return it->second.value;
}

void Var::set_number(const std::string& name, double value) {
    auto it = numbers_.find(name);
    if (it == numbers_.end()) {
        ++faults_;
        platform::log_error("Var: write of undeclared number '" + name + "' ignored");
        return;
    }
    it->second.value = value;
}

// With prefix "a" and m 3 it reads a1_hitted to a3_hitted; if the first and last hold, the result
// is 2. An m of 0 gives 0, so all_hitted is then true.
int Var::count_hitted(const std::string& prefix, int m) const {
    int n = 0;
    for (int k = 1; k <= m; ++k)
        if (get(prefix + std::to_string(k) + "_hitted")) ++n;
    return n;
}

// Names stay declared and the fault count is kept.
void Var::resetVar() {
    for (auto& [k, f] : flags_) f.value = f.initial;
    for (auto& [k, n] : numbers_) n.value = n.initial;
}

}  // namespace engine
