#pragma once
// The level state record: the named flags and numbers that hold one play of a
// level. Every load of a level movie builds its own record from the level
// file's declarations; nothing adds a field while the level runs.
//
// Reading or writing a name the level did not declare is a data fault: the
// loader refuses levels that would do it, and at run time it is logged and
// reads as false (or 0).
#include <map>
#include <string>
#include <vector>

namespace engine {

class Var {
public:
    // Every record has these three.
    static constexpr const char* kPause = "Pause";
    static constexpr const char* kGameScore = "gameScore";
    static constexpr const char* kCframe = "cframe";

    Var();

    // --- declarations (the loader) ---
    void declare_flag(const std::string& name, bool initial = false);
    void declare_number(const std::string& name, double initial = 0);
    bool has_flag(const std::string& name) const { return flags_.count(name) != 0; }
    bool has_number(const std::string& name) const { return numbers_.count(name) != 0; }
    bool declared(const std::string& name) const { return has_flag(name) || has_number(name); }
    std::vector<std::string> flag_names() const;

    // --- flags, by name or composed name ---
    bool get(const std::string& name) const;
    bool operator[](const std::string& name) const { return get(name); }
    void set(const std::string& name, bool value = true);

    // --- numbers (gameScore, cframe) ---
    double number(const std::string& name) const;
    void set_number(const std::string& name, double value);

    // Placed members of a numbered set: how many of prefix1..prefixM "_hitted" hold.
    int count_hitted(const std::string& prefix, int m) const;
    bool all_hitted(const std::string& prefix, int m) const { return count_hitted(prefix, m) >= m; }

    // Every field back to its declared initial value (play again).
    void resetVar();

    // Faults seen at run time (undeclared names), for tests and the trace.
    int faults() const { return faults_; }

private:
    struct Flag {
        bool value = false;
        bool initial = false;
    };
    struct Number {
        double value = 0;
        double initial = 0;
    };
    std::map<std::string, Flag> flags_;
    std::map<std::string, Number> numbers_;
    mutable int faults_ = 0;
};

}  // namespace engine
