#include "engine/level_error.h"

#include <cctype>
#include <sstream>

namespace engine {
namespace {

std::string describe(const std::string& file, int line, const std::string& field, const std::string& message) {
    std::ostringstream o;
    o << file;
    if (line > 0) o << ":" << line;
    o << ": ";
    if (!field.empty()) o << field << ": ";
    o << message;
    return o.str();
}

std::string kind_of(const YAML::Node& n) {
    if (!n.IsDefined() || n.IsNull()) return "nothing";
    if (n.IsMap()) return "a mapping";
    if (n.IsSequence()) return "a list";
    return "'" + n.Scalar() + "'";
}

bool parse_int(const std::string& s, long long& out) {
    if (s.empty()) return false;
    try {
        std::size_t used = 0;
        int base = 10;
        std::string t = s;
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16;
        else if (!t.empty() && t[0] == '#') {
            t = t.substr(1);
            base = 16;
        }
        out = std::stoll(t, &used, base);
        return used == t.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

LevelError::LevelError(std::string file_, int line_, std::string field_, std::string message_)
    : std::runtime_error(describe(file_, line_, field_, message_)),
      file(std::move(file_)),
      line(line_),
      field(std::move(field_)),
      message(std::move(message_)) {}

DataNode::DataNode(YAML::Node node, std::shared_ptr<const std::string> file, std::string path, int fallback_line)
    : node_(std::move(node)), file_(std::move(file)), path_(std::move(path)), fallback_line_(fallback_line) {}

int DataNode::line() const {
    if (node_.IsDefined()) {
        auto m = node_.Mark();
        if (m.line >= 0) return m.line + 1;
    }
    return fallback_line_;
}

bool DataNode::has(const std::string& key) const {
    if (!node_.IsMap()) return false;
    auto v = node_[key];
    return v.IsDefined() && !v.IsNull();
}

DataNode DataNode::operator[](const std::string& key) const {
    std::string p = path_.empty() ? key : path_ + "." + key;
    if (!node_.IsMap()) return DataNode(YAML::Node(YAML::NodeType::Undefined), file_, p, line());
    // A const lookup never inserts the key.
    const YAML::Node& cn = node_;
    return DataNode(cn[key], file_, p, line());
}

DataNode DataNode::at(std::size_t index) const {
    std::string p = path_ + "[" + std::to_string(index) + "]";
    if (!node_.IsSequence() || index >= node_.size())
        return DataNode(YAML::Node(YAML::NodeType::Undefined), file_, p, line());
    const YAML::Node& cn = node_;
    return DataNode(cn[index], file_, p, line());
}

std::size_t DataNode::size() const { return (node_.IsSequence() || node_.IsMap()) ? node_.size() : 0; }

std::vector<DataNode> DataNode::list() const {
    std::vector<DataNode> out;
    if (!present()) return out;
    if (!node_.IsSequence()) fail("expected a list, found " + kind_of(node_));
    for (std::size_t i = 0; i < node_.size(); ++i) out.push_back(at(i));
    return out;
}

std::vector<std::pair<std::string, DataNode>> DataNode::entries() const {
    std::vector<std::pair<std::string, DataNode>> out;
    if (!present()) return out;
    if (!node_.IsMap()) fail("expected a mapping, found " + kind_of(node_));
    for (auto it = node_.begin(); it != node_.end(); ++it) {
        if (!it->first.IsScalar()) fail("a key that is not a name");
        std::string k = it->first.Scalar();
        std::string p = path_.empty() ? k : path_ + "." + k;
        int ln = it->first.Mark().line >= 0 ? it->first.Mark().line + 1 : line();
        out.emplace_back(k, DataNode(it->second, file_, p, ln));
    }
    return out;
}

std::vector<std::string> DataNode::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : entries()) out.push_back(k);
    return out;
}

std::string DataNode::as_string() const {
    if (!present()) fail("missing text");
    if (!node_.IsScalar()) fail("expected a text, found " + kind_of(node_));
    return node_.Scalar();
}

int DataNode::as_int() const {
    if (!present()) fail("missing whole number");
    long long v = 0;
    if (!node_.IsScalar() || !parse_int(node_.Scalar(), v)) fail("expected a whole number, found " + kind_of(node_));
    if (v < -2147483647LL || v > 2147483647LL) fail("number out of range");
    return static_cast<int>(v);
}

double DataNode::as_number() const {
    if (!present()) fail("missing number");
    if (!node_.IsScalar()) fail("expected a number, found " + kind_of(node_));
    long long iv = 0;
    if (parse_int(node_.Scalar(), iv)) return static_cast<double>(iv);
    try {
        std::size_t used = 0;
        double d = std::stod(node_.Scalar(), &used);
        if (used == node_.Scalar().size()) return d;
    } catch (...) {
    }
    fail("expected a number, found " + kind_of(node_));
}

bool DataNode::as_bool() const {
    if (!present()) fail("missing true or false");
    bool b = false;
    if (!node_.IsScalar() || !YAML::convert<bool>::decode(node_, b))
        fail("expected true or false, found " + kind_of(node_));
    return b;
}

std::vector<int> DataNode::as_ints() const {
    std::vector<int> out;
    for (auto& e : list()) out.push_back(e.as_int());
    return out;
}

std::vector<std::string> DataNode::as_strings() const {
    std::vector<std::string> out;
    if (!present()) return out;
    if (node_.IsScalar()) return {node_.Scalar()};
    for (auto& e : list()) out.push_back(e.as_string());
    return out;
}

std::string DataNode::str_or(const std::string& key, const std::string& def) const {
    return has(key) ? (*this)[key].as_string() : def;
}
int DataNode::integer_or(const std::string& key, int def) const { return has(key) ? (*this)[key].as_int() : def; }
double DataNode::number_or(const std::string& key, double def) const {
    return has(key) ? (*this)[key].as_number() : def;
}
bool DataNode::boolean_or(const std::string& key, bool def) const { return has(key) ? (*this)[key].as_bool() : def; }
std::vector<std::string> DataNode::strings_or_empty(const std::string& key) const {
    return has(key) ? (*this)[key].as_strings() : std::vector<std::string>{};
}

DataNode DataNode::need(const std::string& key) const {
    if (present() && !node_.IsMap()) fail("expected a mapping, found " + kind_of(node_));
    DataNode d = (*this)[key];
    if (!d.present()) d.fail("missing field");
    return d;
}

void DataNode::only_keys(const std::vector<std::string>& allowed) const {
    if (!present()) return;
    if (!node_.IsMap()) fail("expected a mapping, found " + kind_of(node_));
    for (auto& [k, v] : entries()) {
        bool ok = false;
        for (const auto& a : allowed)
            if (a == k) ok = true;
        if (!ok) v.fail("unknown field '" + k + "'");
    }
}

void DataNode::fail(const std::string& message) const { throw LevelError(*file_, line(), path_, message); }

std::vector<std::string> expand_names(const std::string& pattern, const DataNode& where) {
    auto open = pattern.find('{');
    if (open == std::string::npos) {
        if (pattern.find('}') != std::string::npos) where.fail("malformed name range '" + pattern + "'");
        return {pattern};
    }
    auto close = pattern.find('}', open);
    auto dots = pattern.find("..", open);
    if (close == std::string::npos || dots == std::string::npos || dots > close)
        where.fail("malformed name range '" + pattern + "' (write prefix{1..8}suffix)");
    long long a = 0, b = 0;
    if (!parse_int(pattern.substr(open + 1, dots - open - 1), a) ||
        !parse_int(pattern.substr(dots + 2, close - dots - 2), b) || a < 0 || b < a || b - a > 1000)
        where.fail("malformed name range '" + pattern + "'");
    std::vector<std::string> out;
    std::string head = pattern.substr(0, open), tail = pattern.substr(close + 1);
    auto rests = expand_names(tail, where);
    if (static_cast<long long>(rests.size()) * (b - a + 1) > 10000) where.fail("name range '" + pattern + "' is too large");
    for (long long k = a; k <= b; ++k) {
        for (auto& rest : rests) out.push_back(head + std::to_string(k) + rest);
    }
    return out;
}

}  // namespace engine
