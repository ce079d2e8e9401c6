/*
 * Turns a level file stored as a FlexBuffers tree into checked C++ values. DataDoc::open_tree must
 * succeed first, because it sets the pointers to the tree, a table of 32-bit words and a block of
 * names, on which DataNode relies. A DataNode is a light cursor that works out its kind and line
 * when it is built; looking up a key or index gives another one, or an absent node that remembers
 * the steps which led nowhere. The as_ readers convert a node's text or number, and fail() turns a
 * wrong value into a LevelError with file, line and dotted path. The path is not kept in the node
 * but searched for in the tree when it is asked for.
 */
#include "engine/level_error.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstring>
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

// yaml-cpp's spellings of true and false: each word all lower case, all
// upper case, or with a capital first letter.
bool flexible_case_equal(std::string_view s, std::string_view lower) {
    // Equal lengths let the loop index both texts, and make the emptiness test on s guard lower[0]
    // too. "Yes" passes through first_upper and "YES" through all_upper, but "yEs" fails all
    // three. The caller must pass `lower` in lower case.
    if (s.size() != lower.size()) return false;
    auto up = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    bool all_lower = true, all_upper = true, first_upper = !s.empty() && s[0] == up(lower[0]);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != lower[i]) all_lower = false;
        if (s[i] != up(lower[i])) all_upper = false;
        if (i > 0 && s[i] != lower[i]) first_upper = false;
    }
    return all_lower || all_upper || first_upper;
}

bool decode_bool(std::string_view s, bool& out) {
    // The spellings level files use, before the general rule.
    if (s == std::string_view("true") || s == std::string_view("false")) {
        // Only the two exact words get here, so the length tells them apart: four letters for
        // "true", five for "false".
        out = s.size() == 4;
        return true;
    }
    static const std::pair<const char*, const char*> names[] = {
        {"y", "n"}, {"yes", "no"}, {"true", "false"}, {"on", "off"}};
    for (auto& [t, f] : names) {
        if (flexible_case_equal(s, t)) {
            out = true;
            return true;
        }
        if (flexible_case_equal(s, f)) {
            out = false;
            return true;
        }
    }
    return false;
}

// Plain decimal text, the form nearly every number in a level file takes,
// read without a copy; at most 18 digits, so it cannot overflow.
bool plain_int(std::string_view s, long long& out) {
    // i is the length of the sign, 0 or 1, and also marks a negative number at the end. An empty
    // text or a lone "-" has no digits and is refused below.
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (s.size() == i || s.size() - i > 18) return false;
    long long v = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        v = v * 10 + (s[k] - '0');
    }
    out = i ? -v : v;
    return true;
}

// Colours: "0xRRGGBB" or "#RRGGBB", at most 15 digits.
bool plain_hex(std::string_view s, long long& out) {
    // i is the length of the prefix, or 0 when there is none, which is a refusal. A bare "0x"
    // fails the size test and counts as having no prefix. Fifteen hex digits are 60 bits, so v
    // stays positive.
    std::size_t i = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 2 : (!s.empty() && s[0] == '#' ? 1 : 0);
    if (i == 0 || s.size() == i || s.size() - i > 15) return false;
    long long v = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        char c = s[k];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v * 16 + d;
    }
    out = v;
    return true;
}

// Tries the two cheap forms first and leaves the rest to stoll, such as "+5", leading blanks or a
// number of 19 digits. Callers must look at the result before using `out`, which may hold a partly
// read value after a failure.
bool parse_int(std::string_view s, long long& out) {
    if (s.empty()) return false;
    if (plain_int(s, out) || plain_hex(s, out)) return true;
    // What the full read below could take whole is made of these; anything
    // else ("0.5", a name) fails without the copy and the throw.
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && !std::strchr("xX#+- \t\n\v\f\r", c)) return false;
    try {
        std::size_t used = 0;
        int base = 10;
        std::string t(s);
        // The base is chosen from the start of the text, so a signed "-0x10" is read in base 10,
        // stops after "-0" and is refused by the length test below. A lone "#" leaves an empty
        // text, for which stoll throws.
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16;
        else if (!t.empty() && t[0] == '#') {
            t = t.substr(1);
            base = 16;
        }
        out = std::stoll(t, &used, base);
        // stoll stops quietly at the first character it can't use, so "12 " yields 12 with two
        // characters used out of three; comparing the counts refuses it.
        return used == t.size();
    } catch (...) {
        return false;
    }
}

// Plain decimal fractions ("0.5", "-12.25") without a copy; from_chars rounds
// as strtod does, so the value is the same either way.
bool plain_fraction(std::string_view s, double& out) {
    // Digits are required on both sides of the point, so ".5", "-.5" and "5." are left to the
    // slower reader in as_number. A second point fails the digit test in the loop.
    auto dot = s.find('.');
    if (dot == std::string_view::npos || dot == s.size() - 1) return false;
    std::size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
    if (dot == start) return false;
    for (std::size_t k = start; k < s.size(); ++k)
        if (k != dot && (s[k] < '0' || s[k] > '9')) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// Tells whether a text can be kept as a number and later written back by scalar() letter for
// letter. Hence a colour must be "0x" with six lower-case digits: "0xff8000" qualifies, "0xFF8000"
// does not. `colour` is set even when the answer is false.
bool stored_number(std::string_view s, long long& value, bool& colour) {
    colour = s.size() == 8 && s[0] == '0' && s[1] == 'x';
    if (colour)
        return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'F'; }) && plain_hex(s, value);
    // No "007", "+3" or "-0": those would read back as other text.
    const std::size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
    // Allows at most ten digits after the sign, and a leading zero only when "0" is the whole
    // text. Ten digits can still exceed an int, as 2147483648 does, so the range is tested
    // afterwards.
    if (s.size() > sign + 10 || (s.size() > sign && s[sign] == '0' && s.size() > 1)) return false;
    return plain_int(s, value) && value >= -2147483647LL && value <= 2147483647LL;
}

// The base class is initialised before the members, so describe() reads the arguments while they
// are still whole; the moves come after it.
LevelError::LevelError(std::string file_, int line_, std::string field_, std::string message_)
    : std::runtime_error(describe(file_, line_, field_, message_)),
      file(std::move(file_)),
      line(line_),
      field(std::move(field_)),
      message(std::move(message_)) {}

namespace {

// Where a vector's items sit in its buffer: with a slot, a node's identity.
struct VectorPlace : flexbuffers::Vector {
    explicit VectorPlace(const flexbuffers::Vector& v) : flexbuffers::Vector(v) {}
    // data_ is a protected member in FlexBuffers, so a derived type is needed to read it. The
    // address points into the document's bytes.
    const std::uint8_t* place() const { return data_; }
};
struct TypedVectorPlace : flexbuffers::TypedVector {
    explicit TypedVectorPlace(const flexbuffers::TypedVector& v) : flexbuffers::TypedVector(v) {}
    const std::uint8_t* place() const { return data_; }
};

}  // namespace

// The address of the buffer stands for the container itself: path_to compares it with each vector
// it visits to find where a node came from.
const std::uint8_t* DataNode::place_of(const flexbuffers::Vector& v) { return VectorPlace(v).place(); }
const std::uint8_t* DataNode::place_of(const flexbuffers::TypedVector& v) { return TypedVectorPlace(v).place(); }

namespace {

// A line stored as a whole number; anything else (a damaged tree) reads as 0.
int stored_line(flexbuffers::Reference r) {
    // Masking to 31 bits keeps the line from turning negative in the int; the signed case below
    // clamps for the same reason.
    if (r.IsUInt()) return static_cast<int>(r.AsUInt64() & 0x7FFFFFFF);
    if (r.IsInt()) return static_cast<int>(std::clamp<std::int64_t>(r.AsInt64(), 0, 0x7FFFFFFF));
    return 0;
}

// Does no bounds check: map_entry and read() compare the index with table_words before they call
// it.
std::uint32_t table_word(const DataDoc& doc, std::size_t i) { return read_word(doc.table + 4 * i); }

// A mapping's entry in the table: its line, size and words (names, then key
// order). False when the vector is not a mapping or its entry does not fit
// the table (a damaged tree).
struct MapEntry {
    int line = 0;
    std::size_t size = 0;
    // Holds 2 * size words: first the offset of each slot's key in the names block, then the slot
    // numbers sorted by key. slot_of searches the second half and path_to reads the first.
    const std::uint8_t* words = nullptr;
};

bool map_entry(const DataDoc& doc, const flexbuffers::Vector& v, MapEntry& out) {
    const std::size_t n = v.size();
    if (n == 0) return false;
    auto last = v[n - 1];
    if (last.GetType() != flexbuffers::FBT_INT) return false;
    const std::int64_t at = last.AsInt64();
    // Two words, line and size, must fit from `at` on. A negative place is refused before the
    // cast, which would turn it into a huge index.
    if (at < 0 || static_cast<std::uint64_t>(at) + 2 > doc.table_words) return false;
    const auto start = static_cast<std::size_t>(at);
    const std::size_t size = table_word(doc, start + 1);
    // The vector holds one value per key plus the trailing place, hence n - 1. Dividing what is
    // left by 2, rather than doubling size, avoids an overflow: a table of 20 words with start 10
    // has 8 left, enough for 4 keys.
    if (size != n - 1 || size > (doc.table_words - start - 2) / 2) return false;
    out.line = static_cast<int>(table_word(doc, start) & 0x7FFFFFFF);
    out.size = size;
    out.words = doc.table + 4 * (start + 2);
    return true;
}

}  // namespace

// The pointers set here lead into `bytes`, which must not be changed or moved in memory
// afterwards. They are set only when every test has passed, so a refused document keeps its former
// fields.
bool DataDoc::open_tree() {
    auto root = flexbuffers::GetRoot(bytes.data(), bytes.size());
    if (root.GetType() != flexbuffers::FBT_VECTOR) return false;
    auto parts = root.AsVector();
    if (parts.size() != 3 || parts[1].GetType() != flexbuffers::FBT_BLOB || parts[2].GetType() != flexbuffers::FBT_BLOB)
        return false;
    auto t = parts[1].AsBlob();
    auto n = parts[2].AsBlob();
    // The final NUL matters: compare_key and path_to read keys up to their NUL with no length, and
    // this one stops them inside the block even when an offset is wrong.
    if (t.size() % 4 != 0 || n.size() == 0 || n.data()[n.size() - 1] != 0) return false;
    table = t.data();
    table_words = t.size() / 4;
    names = reinterpret_cast<const char*>(n.data());
    names_size = n.size();
    tree = parts[0];
    return true;
}

void DataNode::read(flexbuffers::Reference node) {
    value_ = node;
    defined_ = true;
    switch (node.GetType()) {
        case flexbuffers::FBT_UINT: {
            const std::uint64_t v = node.AsUInt64();
            // One unsigned number serves two uses: below kTextBase it is a null and the number is
            // its line, from kTextBase on it is a text's place in the table.
            if (v < kTextBase) {
                kind_ = Kind::null;
                line_ = static_cast<int>(v);
                break;
            }
            // A text: [line, offset, size] in the table, within the names.
            const std::uint64_t at = v - kTextBase;
            // Comparing with what remains, rather than adding 3 to `at`, can't wrap round for a
            // huge place. The offset and size of the text are tested in the same way.
            if (at <= doc_->table_words && doc_->table_words - at >= 3) {
                const auto i = static_cast<std::size_t>(at);
                const std::uint32_t offset = table_word(*doc_, i + 1), size = table_word(*doc_, i + 2);
                if (offset <= doc_->names_size && size <= doc_->names_size - offset) {
                    kind_ = Kind::scalar;
                    line_ = static_cast<int>(table_word(*doc_, i) & 0x7FFFFFFF);
                    // The text is not copied and need not end in NUL, so text_size_ must go with
                    // the pointer, and both last only as long as the document.
                    text_ = doc_->names + offset;
                    text_size_ = size;
                    break;
                }
            }
            kind_ = Kind::other;
            line_ = 0;
            break;
        }
        case flexbuffers::FBT_INT: {
            kind_ = Kind::scalar;
            const std::int64_t raw = node.AsInt64();
            // The low bits hold the line and the bits from kNumberValueShift up hold the value.
            // Shifting the signed word down keeps the sign of a negative number.
            line_ = static_cast<int>(raw & ((std::int64_t{1} << kNumberLineBits) - 1));
            number_ = raw >> kNumberValueShift;
            number_form_ = raw & kNumberColour ? Number::colour : Number::whole;
            // A colour is six digits whatever a damaged tree holds, so its
            // value and its text agree.
            if (number_form_ == Number::colour) number_ &= 0xFFFFFF;
            break;
        }
        case flexbuffers::FBT_VECTOR_INT: {
            kind_ = Kind::list;
            auto v = node.AsTypedVector();
            // The last item is the list's line and not a value, which is why size() reports one
            // less than the vector holds.
            line_ = v.size() ? stored_line(v[v.size() - 1]) : 0;
            break;
        }
        case flexbuffers::FBT_VECTOR: {
            auto v = node.AsVector();
            const std::size_t n = v.size();
            // A list ends with its line (unsigned), a mapping with its place
            // in the table (signed).
            if (n == 0 || v[n - 1].GetType() != flexbuffers::FBT_INT) {
                kind_ = Kind::list;
                line_ = n ? stored_line(v[n - 1]) : 0;
            } else if (MapEntry e; map_entry(*doc_, v, e)) {
                kind_ = Kind::map;
                line_ = e.line;
                map_ = e.words;
                map_size_ = e.size;
            } else {
                kind_ = Kind::other;
                line_ = 0;
            }
            break;
        }
        default:
            // Stored types with no case above end here, for example a FlexBuffers string or float;
            // the readers then report them as something that is not a text, list or mapping.
            kind_ = Kind::other;
            line_ = 0;
    }
}

// doc_ is taken from owner_ because `doc` has already been moved from. This node shares ownership
// of the document and keeps it alive.
DataNode::DataNode(std::shared_ptr<const DataDoc> doc) : owner_(std::move(doc)), doc_(owner_.get()) {
    read(doc_->tree);
    fallback_line_ = 1;
}

// A child takes only the raw doc_ and not owner_, so it can be used only while the root node or
// another holder keeps the document alive. Container and slot are recorded so that path() can find
// it again.
DataNode::DataNode(const DataNode& parent, flexbuffers::Reference node, const std::uint8_t* container, std::size_t slot)
    : doc_(parent.doc_), container_(container), slot_(slot), fallback_line_(parent.line()) {
    read(node);
}

// Keeps the container and slot of the last node that exists and gathers the failed steps in
// missing_. From "data", asking for "run" and then "from" gives "run" and then "run.from", which
// path() reports as "data.run.from".
DataNode DataNode::absent(std::string_view step) const {
    DataNode d;
    d.doc_ = doc_;
    d.fallback_line_ = line();
    d.container_ = container_;
    d.slot_ = slot_;
    if (defined_ || missing_.empty()) {
        d.missing_.assign(step.data(), step.size());
        // An empty key is written as two quotes, since an empty missing_ means that nothing is
        // missing.
        if (step.empty()) d.missing_ = "\"\"";
    } else {
        d.missing_.reserve(missing_.size() + 1 + step.size());
        d.missing_ = missing_;
        if (step.empty() || step[0] != '[') d.missing_ += '.';
        d.missing_.append(step.data(), step.size());
    }
    return d;
}

namespace {

// Finds the dotted path from `node` down to slot `slot` of the container at `target`.
bool path_to(const DataDoc& doc, flexbuffers::Reference node, const std::uint8_t* target, std::size_t slot,
             std::string& path, int depth) {
    // A depth-first search that recognises the container by its address. `path` is extended on the
    // way down and cut back to `keep` after a branch without the target, so it holds just the
    // route once true is returned.
    if (node.GetType() == flexbuffers::FBT_VECTOR_INT) {
        // A list of numbers: it holds no containers, only its own items.
        if (TypedVectorPlace(node.AsTypedVector()).place() != target) return false;
        path += "[" + std::to_string(slot) + "]";
        return true;
    }
    // The depth limit bounds the recursion; a node nested deeper is simply not found and adds
    // nothing to the path.
    if (depth > 200 || node.GetType() != flexbuffers::FBT_VECTOR) return false;
    std::size_t keep = path.size();
    auto items = node.AsVector();
    if (MapEntry m; map_entry(doc, items, m)) {
        auto key = [&](std::size_t i) {
            const std::uint32_t at = read_word(m.words + 4 * i);
            return at < doc.names_size ? std::string(doc.names + at) : std::string();
        };
        if (VectorPlace(items).place() == target) {
            path += (path.empty() ? "" : ".") + key(slot);
            return true;
        }
        for (std::size_t i = 0; i < m.size; ++i) {
            path += (path.empty() ? "" : ".") + key(i);
            if (path_to(doc, items[i], target, slot, path, depth + 1)) return true;
            path.resize(keep);
        }
    } else {
        if (VectorPlace(items).place() == target) {
            path += "[" + std::to_string(slot) + "]";
            return true;
        }
        // Stops before the last item, which is the list's line. Writing it as i + 1 < size also
        // copes with an empty vector, where size - 1 would wrap round.
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            path += "[" + std::to_string(i) + "]";
            if (path_to(doc, items[i], target, slot, path, depth + 1)) return true;
            path.resize(keep);
        }
    }
    return false;
}

}  // namespace

std::string DataNode::path() const {
    std::string p;
    if (doc_ && container_)
        path_to(*doc_, doc_->tree, container_, slot_, p, 0);
    if (defined_ || missing_.empty()) return p;
    // An index step joins directly and a key with a dot: "parts" with "[3]" gives "parts[3]", with
    // "name" it gives "parts.name".
    if (p.empty() || missing_[0] == '[') return p + missing_;
    return p + "." + missing_;
}

const std::string& DataNode::file() const {
    static const std::string unnamed = "<level>";
    return doc_ ? doc_->file : unnamed;
}

// The view points into `buf` for a stored number and into the names block for a text, so it must
// not outlive the caller's buffer. The longest 64-bit number takes 20 characters, which 24 can
// hold.
std::string_view DataNode::scalar(char (&buf)[24]) const {
    if (!is_scalar()) return {};
    if (number_form_ == Number::whole) {
        auto r = std::to_chars(buf, buf + sizeof buf, number_);
        return {buf, static_cast<std::size_t>(r.ptr - buf)};
    }
    if (number_form_ == Number::colour) {
        static constexpr char digits[] = "0123456789abcdef";
        buf[0] = '0';
        buf[1] = 'x';
        // Takes the highest digit first: i = 0 shifts by 20 bits and i = 5 by none. The fixed six
        // digits keep leading zeros, so 255 is written as "0x0000ff".
        for (int i = 0; i < 6; ++i) buf[2 + i] = digits[(number_ >> (4 * (5 - i))) & 0xF];
        return {buf, 8};
    }
    return {text_, text_size_};
}

std::string DataNode::describe_value() const {
    if (!present()) return "nothing";
    if (is_map()) return "a mapping";
    if (is_list()) return "a list";
    char buf[24];
    if (is_scalar()) return "'" + std::string(scalar(buf)) + "'";
    return "something that is not a text, list or mapping";
}

namespace {

// A stored key (NUL-terminated) against `key`, as strcmp orders them; keys
// are short, so in place rather than a length scan and a compare.
int compare_key(const char* k, std::string_view key) {
    // The loop returns at the stored key's NUL and so does not read past it. Stored "at" sorts
    // before "attach" at that point, while stored "start" sorts after "star" by the test after the
    // loop.
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto a = static_cast<unsigned char>(k[i]), b = static_cast<unsigned char>(key[i]);
        if (a == 0) return -1;  // the stored key ends first
        if (a != b) return a < b ? -1 : 1;
    }
    return k[key.size()] == '\0' ? 0 : 1;
}

}  // namespace

std::size_t DataNode::slot_of(std::string_view key) const {
    if (!is_map()) return kNoSlot;
    // Binary search of the keys in name order.
    std::size_t lo = 0, hi = map_size_;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        // The sorted half gives a slot, and the slot gives the key. With keys run, at, name in
        // slots 0, 1, 2 the sorted half is 1, 2, 0; a search for "name" starts at mid 1, finds
        // slot 2 and is done.
        const std::size_t slot = map_word(map_size_ + mid);
        if (slot >= map_size_) return kNoSlot;
        const std::uint32_t at = map_word(slot);
        // An offset outside the names compares as an empty key, which sends the search on to the
        // later keys instead of reading outside the block.
        const int c = compare_key(at < doc_->names_size ? doc_->names + at : "", key);
        if (c == 0) return slot;
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    return kNoSlot;
}

// Without building the node: a null is the only value that is not present.
bool DataNode::has(std::string_view key) const {
    // A key that is written with a null value counts as not there, just as the _or readers treat
    // it.
    const std::size_t slot = slot_of(key);
    if (slot == kNoSlot) return false;
    auto v = value_.AsVector()[slot];
    return v.GetType() != flexbuffers::FBT_UINT || v.AsUInt64() >= kTextBase;
}

// Does not fail on a missing key or on a node that is no mapping, so lookups can be chained; the
// error comes, with the whole path, when the result is read.
DataNode DataNode::operator[](std::string_view key) const {
    const std::size_t slot = slot_of(key);
    return slot == kNoSlot ? absent(key) : entry(slot);
}

// The slot must come from this same mapping, as from slot_of or each_key: it is not checked here.
DataNode DataNode::entry(std::size_t slot) const {
    auto values = value_.AsVector();
    return DataNode(*this, values[slot], place_of(values), slot);
}

DataNode DataNode::at(std::size_t index) const {
    if (!is_list() || index >= size()) return absent("[" + std::to_string(index) + "]");
    if (value_.IsTypedVector()) {
        auto v = value_.AsTypedVector();
        return DataNode(*this, v[index], place_of(v), index);
    }
    auto v = value_.AsVector();
    return DataNode(*this, v[index], place_of(v), index);
}

// Leaves out the trailing item that list and mapping vectors carry. A value that is neither has
// size 0.
std::size_t DataNode::size() const {
    if (is_map()) return map_size_;
    if (is_list()) {
        auto n = value_.IsTypedVector() ? value_.AsTypedVector().size() : value_.AsVector().size();
        return n ? n - 1 : 0;
    }
    return 0;
}

std::vector<DataNode> DataNode::list() const {
    std::vector<DataNode> out;
    if (present() && is_list()) out.reserve(size());
    each_item([&](DataNode item) { out.push_back(std::move(item)); });
    return out;
}

std::vector<std::pair<std::string, DataNode>> DataNode::entries() const {
    std::vector<std::pair<std::string, DataNode>> out;
    out.reserve(size());
    each([&](std::string_view k, const DataNode& v) { out.emplace_back(std::string(k), v); });
    return out;
}

std::vector<std::string> DataNode::keys() const {
    std::vector<std::string> out;
    out.reserve(size());
    each_key([&](std::string_view k, std::size_t) { out.emplace_back(k); });
    return out;
}

// A number is accepted as well and comes back in its stored spelling, so a name written as 5 still
// reads as "5".
std::string DataNode::as_string() const {
    if (!present()) fail("missing text");
    if (!is_scalar()) fail("expected a text, found " + describe_value());
    char buf[24];
    return std::string(scalar(buf));
}

namespace {

// The range is symmetric, so -2147483648 is refused although an int can hold it; stored_number
// draws the same limits.
int in_range(long long v, const DataNode& where) {
    if (v < -2147483647LL || v > 2147483647LL) where.fail("number out of range");
    return static_cast<int>(v);
}

int whole_number_of(std::string_view text, const DataNode& where) {
    long long v = 0;
    if (!parse_int(text, v)) where.fail("expected a whole number, found '" + std::string(text) + "'");
    return in_range(v, where);
}

}  // namespace

int whole_number(const std::string& text, const DataNode& where) { return whole_number_of(text, where); }

int DataNode::as_int() const {
    if (!present()) fail("missing whole number");
    if (!is_scalar()) fail("expected a whole number, found " + describe_value());
    // A value stored as a number needs no parsing. Colours pass here too: 0xffffff gives 16777215.
    if (number_form_ != Number::no) return in_range(number_, *this);
    char buf[24];
    return whole_number_of(scalar(buf), *this);
}

double DataNode::as_number() const {
    if (!present()) fail("missing number");
    if (!is_scalar()) fail("expected a number, found " + describe_value());
    if (number_form_ != Number::no) return static_cast<double>(number_);
    char buf[24];
    const std::string_view text = scalar(buf);
    long long iv = 0;
    // Whole numbers come first, so "0x10" gives 16 and "#10" does too. They are not held to the
    // range of an int, unlike in as_int.
    if (parse_int(text, iv)) return static_cast<double>(iv);
    double d = 0;
    if (plain_fraction(text, d)) return d;
    std::string s(text);
    // Left for forms such as ".5", "5." and "1e3". Text that stod refuses, or reads only in part,
    // falls through to the one failure message below.
    try {
        std::size_t used = 0;
        double d = std::stod(s, &used);
        if (used == s.size()) return d;
    } catch (...) {
    }
    fail("expected a number, found " + describe_value());
}

// Numbers are not taken as truth values: 1 reads as the text "1", which decode_bool does not know,
// and fails.
bool DataNode::as_bool() const {
    if (!present()) fail("missing true or false");
    bool b = false;
    char buf[24];
    if (!is_scalar() || !decode_bool(scalar(buf), b)) fail("expected true or false, found " + describe_value());
    return b;
}

// A shortcut that reads straight from the vector without building nodes. It answers false, with
// `out` untouched, unless the list is stored as plain numbers and has exactly n of them; `out`
// must have room for n.
bool DataNode::stored_numbers(double* out, std::size_t n) const {
    if (!is_list() || value_.GetType() != flexbuffers::FBT_VECTOR_INT || size() != n) return false;
    auto v = value_.AsTypedVector();
    for (std::size_t i = 0; i < n; ++i) {
        // As read() takes a stored number apart.
        const std::int64_t raw = v[i].AsInt64();
        std::int64_t value = raw >> kNumberValueShift;
        if (raw & kNumberColour) value &= 0xFFFFFF;
        out[i] = static_cast<double>(value);
    }
    return true;
}

std::vector<int> DataNode::as_ints() const {
    std::vector<int> out;
    if (present() && is_list()) out.reserve(size());
    // Each item converts itself, so a bad one is reported under its own index, such as "start[2]",
    // and not under the whole list.
    each_item([&](const DataNode& item) { out.push_back(item.as_int()); });
    return out;
}

std::vector<std::string> DataNode::as_strings() const {
    std::vector<std::string> out;
    if (!present()) return out;
    char buf[24];
    // A single text counts as a list of one, so `gate: check4` and `gate: [check4]` give the same
    // result.
    if (is_scalar()) return {std::string(scalar(buf))};
    if (is_list()) out.reserve(size());
    each_item([&](const DataNode& e) { out.push_back(e.as_string()); });
    return out;
}

// The default stands in for a missing or null value only. A value of the wrong type still fails,
// so a mistake in the file is not hidden by the default; the other _or readers follow the same
// rule.
std::string DataNode::str_or(std::string_view key, const std::string& def) const {
    DataNode v = (*this)[key];
    return v.present() ? v.as_string() : def;
}
int DataNode::integer_or(std::string_view key, int def) const {
    DataNode v = (*this)[key];
    return v.present() ? v.as_int() : def;
}
double DataNode::number_or(std::string_view key, double def) const {
    DataNode v = (*this)[key];
    return v.present() ? v.as_number() : def;
}
bool DataNode::boolean_or(std::string_view key, bool def) const {
    DataNode v = (*this)[key];
    return v.present() ? v.as_bool() : def;
}
std::vector<std::string> DataNode::strings_or_empty(std::string_view key) const {
    DataNode v = (*this)[key];
    return v.present() ? v.as_strings() : std::vector<std::string>{};
}

// An absent node passes the first test on purpose: the lookup then extends its missing path, and
// the message names the full route, such as "run.from", not just the step that was found missing
// first.
DataNode DataNode::need(std::string_view key) const {
    if (present() && !is_map()) fail("expected a mapping, found " + describe_value());
    DataNode d = (*this)[key];
    if (!d.present()) d.fail("missing field");
    return d;
}

void DataNode::only_keys(std::initializer_list<std::string_view> allowed) const {
    each_key([&](std::string_view k, std::size_t slot) {
        // The return leaves only the lambda and so moves on to the next key. The first key not in
        // the list throws, at the line of that field.
        for (const auto& a : allowed)
            if (a == k) return;
        entry(slot).fail("unknown field '" + std::string(k) + "'");
    });
}

void DataNode::fail(const std::string& message) const { throw LevelError(file(), line(), path(), message); }

// Replaces the first {a..b} by each number and expands the rest of the pattern by recursion, the
// leftmost range changing slowest: "b{1..2}_{1..2}" gives b1_1, b1_2, b2_1, b2_2. A pattern
// without braces comes back as the only name.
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
    // The signs and the order are tested before b - a is computed, so the difference can't
    // overflow; one range spans at most 1001 numbers. Leading zeros are lost: {01..03} gives 1, 2,
    // 3.
    long long a = 0, b = 0;
    if (!parse_int(pattern.substr(open + 1, dots - open - 1), a) ||
        !parse_int(pattern.substr(dots + 2, close - dots - 2), b) || a < 0 || b < a || b - a > 1000)
        where.fail("malformed name range '" + pattern + "'");
    std::vector<std::string> out;
    std::string head = pattern.substr(0, open), tail = pattern.substr(close + 1);
    // An empty tail still yields one empty text, so the product below counts the names correctly.
    // The limit of 10000 is tested before this level's names are built, and the inner call has
    // already held `rests` to it.
    auto rests = expand_names(tail, where);
    if (static_cast<long long>(rests.size()) * (b - a + 1) > 10000) where.fail("name range '" + pattern + "' is too large");
    for (long long k = a; k <= b; ++k) {
        for (auto& rest : rests) out.push_back(head + std::to_string(k) + rest);
    }
    return out;
}

}  // namespace engine
