#pragma once
// Faults in level data, and the typed reader every part of the loader (and
// every kind) uses on the level file, so each fault names the file, the line
// and the field.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <flatbuffers/flexbuffers.h>

namespace engine {

struct LevelError : std::runtime_error {
    LevelError(std::string file_, int line_, std::string field_, std::string message_);
    std::string file;
    int line = 0;        // 1-based; 0 when unknown
    std::string field;   // dotted path of the field: "rooms.p7.clips[2].data.targets"
    std::string message; // what is wrong
};

// The bytes of one read data file (see engine/data_file.h) and the name its
// faults are reported under.
struct DataDoc {
    std::vector<std::uint8_t> bytes;  // a checked tree of nodes
    std::string file;
    // Compiled by the build after a whole load passed every check (see
    // mark_proven in engine/data_file.h).
    bool proven = false;

    // Finds the root's parts once `bytes` is verified; false when the root
    // is not [tree, table, names] (then the file is refused as damaged).
    bool open_tree();
    // The table of texts and mappings (little-endian 32-bit words) and the
    // texts and key names (each ending in a NUL, the last byte a NUL), inside
    // `bytes`.
    const std::uint8_t* table = nullptr;
    std::size_t table_words = 0;
    const char* names = nullptr;
    std::size_t names_size = 0;
    flexbuffers::Reference tree;
};

// The little-endian 32-bit word at p (the compiled form's header and table),
// read byte by byte: the table need not be aligned.
inline std::uint32_t read_word(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A node of the level file with its place. Missing fields read as absent nodes
// that remember their parent's line, so a fault about them still has a place.
// Mappings look their keys up by binary search and list them in file order.
//
// In the tree a null is its line (an unsigned number below kTextBase), a
// scalar kTextBase plus where it starts in the document's table: [line,
// offset, size] of its text among the document's names; a list a vector of
// its items then its line (a list of numbers only: a typed vector of signed
// numbers, its line last), a mapping a vector of its values in file order
// then (a signed number) where it starts in the table: [line, n, name of each
// value..., slot of each key in name order...], names being offsets into the
// document's names. Texts and keys are kept out of the tree because the tree
// is verified node by node on every load; the table is bounds-checked where
// it is read. A scalar written as a plain whole number ("12", "-3", "0": the
// text the number prints as) or a colour ("0x" and six lower-case hex
// digits) is a signed number holding its value, a bit for the colour
// spelling and its line (value << 21 | colour << 20 | line), so it reads
// without parsing and still gives back its text.
class DataNode {
public:
    // The layout of a scalar stored as a number (above).
    static constexpr int kNumberLineBits = 20;
    static constexpr std::int64_t kNumberColour = std::int64_t{1} << kNumberLineBits;
    static constexpr int kNumberValueShift = kNumberLineBits + 1;
    // Unsigned numbers from here on are texts (below: nulls, by their line).
    static constexpr std::uint64_t kTextBase = std::uint64_t{1} << kNumberLineBits;

    DataNode() = default;
    // The root node of a checked document.
    explicit DataNode(std::shared_ptr<const DataDoc> doc);

    bool present() const { return defined_ && kind_ != Kind::null; }
    bool is_map() const { return defined_ && kind_ == Kind::map; }
    bool is_list() const { return defined_ && kind_ == Kind::list; }
    bool is_scalar() const { return defined_ && kind_ == Kind::scalar; }
    bool has(std::string_view key) const;
    int line() const { return defined_ ? line_ : fallback_line_; }
    // Dotted path of the node ("rooms.p7.clips[2].data"), found when asked
    // (only faults need it).
    std::string path() const;
    const std::string& file() const;
    // Whether the document carries the build's proof that it loads: checks
    // whose answer depends only on the file's content may then be skipped.
    bool proven() const { return doc_ && doc_->proven; }

    DataNode operator[](std::string_view key) const;  // field of a mapping
    DataNode at(std::size_t index) const;               // entry of a list
    std::size_t size() const;                            // entries of a list or mapping
    std::vector<DataNode> list() const;                  // a list's entries (a missing node: none)
    // A mapping's keys in file order, with their values.
    std::vector<std::pair<std::string, DataNode>> entries() const;
    std::vector<std::string> keys() const;
    // Calls f(key, value) for each entry of a mapping in file order (a
    // missing node: none); a single pass for readers that take many fields.
    template <typename F>
    void each(F&& f) const {
        if (!present()) return;
        if (!is_map()) fail("expected a mapping, found " + describe_value());
        auto values = value_.AsVector();
        const std::uint8_t* place = place_of(values);
        for (std::size_t i = 0; i < map_size_; ++i) f(key_at(i), DataNode(*this, values[i], place, i));
    }

    // Calls f(key, slot) for each entry of a mapping in file order (a missing
    // node: none), reading no values: entry(slot) reads one. For readers that
    // sort a mapping's fields out first and read those given.
    template <typename F>
    void each_key(F&& f) const {
        if (!present()) return;
        if (!is_map()) fail("expected a mapping, found " + describe_value());
        for (std::size_t i = 0; i < map_size_; ++i) f(key_at(i), i);
    }
    DataNode entry(std::size_t slot) const;  // the value at a slot each_key gave

    // Calls f(item) for each entry of a list in order (a missing node: none),
    // without building a list of nodes.
    template <typename F>
    void each_item(F&& f) const {
        if (!present()) return;
        if (!is_list()) fail("expected a list, found " + describe_value());
        const std::size_t n = size();
        if (value_.IsTypedVector()) {
            auto v = value_.AsTypedVector();
            const std::uint8_t* place = place_of(v);
            for (std::size_t i = 0; i < n; ++i) f(DataNode(*this, v[i], place, i));
            return;
        }
        auto v = value_.AsVector();
        const std::uint8_t* place = place_of(v);
        for (std::size_t i = 0; i < n; ++i) f(DataNode(*this, v[i], place, i));
    }

    // Typed reads of this node; each fails with the place when the type is wrong.
    std::string as_string() const;
    int as_int() const;
    double as_number() const;
    bool as_bool() const;
    std::vector<int> as_ints() const;              // a list of whole numbers
    // A list of exactly `n` numbers stored as numbers, read into `out` as
    // each item's as_number would, without a node per item; false (nothing
    // read) for anything else, which callers read item by item.
    bool stored_numbers(double* out, std::size_t n) const;
    std::vector<std::string> as_strings() const;   // a list of texts (or one text)

    // Typed reads of a field: required ones fail when missing.
    std::string str(std::string_view key) const { return need(key).as_string(); }
    int integer(std::string_view key) const { return need(key).as_int(); }
    double number(std::string_view key) const { return need(key).as_number(); }
    bool boolean(std::string_view key) const { return need(key).as_bool(); }
    std::vector<int> ints(std::string_view key) const { return need(key).as_ints(); }
    std::vector<std::string> strings(std::string_view key) const { return need(key).as_strings(); }
    std::string str_or(std::string_view key, const std::string& def) const;
    int integer_or(std::string_view key, int def) const;
    double number_or(std::string_view key, double def) const;
    bool boolean_or(std::string_view key, bool def) const;
    std::vector<std::string> strings_or_empty(std::string_view key) const;

    DataNode need(std::string_view key) const;  // the field, or a "missing field" fault
    // Fails on any key of this mapping not in `allowed` (catches typos).
    void only_keys(std::initializer_list<std::string_view> allowed) const;

    [[noreturn]] void fail(const std::string& message) const;

private:
    enum class Kind : std::uint8_t { null, scalar, list, map, other };
    // A node at slot `slot` of the list or map whose items sit at `container`.
    DataNode(const DataNode& parent, flexbuffers::Reference node, const std::uint8_t* container, std::size_t slot);
    void read(flexbuffers::Reference node);
    DataNode absent(std::string_view step) const;  // step: "key" or "[i]"
    static constexpr std::size_t kNoSlot = ~std::size_t{0};
    std::size_t slot_of(std::string_view key) const;  // a mapping's slot of `key`, or kNoSlot
    // A scalar's text (empty for others); a whole number is printed into `buf`.
    std::string_view scalar(char (&buf)[24]) const;
    std::string describe_value() const;
    static const std::uint8_t* place_of(const flexbuffers::Vector& v);
    static const std::uint8_t* place_of(const flexbuffers::TypedVector& v);
    // Word i of a mapping's part of the table (after its line and size).
    std::uint32_t map_word(std::size_t i) const { return read_word(map_ + 4 * i); }
    // The key of a mapping's value at `slot` (a name outside the names: "").
    std::string_view key_at(std::size_t slot) const {
        const std::uint32_t at = map_word(slot);
        return at < doc_->names_size ? std::string_view(doc_->names + at) : std::string_view();
    }

    // The root owns the document; nodes read from it point at it and are used
    // while the root lives (a load keeps its root to the end).
    std::shared_ptr<const DataDoc> owner_;
    const DataDoc* doc_ = nullptr;
    flexbuffers::Reference value_;
    // A mapping: its names then its key order, in the document's table.
    const std::uint8_t* map_ = nullptr;
    std::size_t map_size_ = 0;
    // Which node this is (for its path): its container and slot; an absent
    // node keeps those of the nearest node present above it.
    const std::uint8_t* container_ = nullptr;
    std::size_t slot_ = 0;
    int line_ = 0;
    Kind kind_ = Kind::null;
    bool defined_ = false;
    enum class Number : std::uint8_t { no, whole, colour };
    Number number_form_ = Number::no;  // a scalar stored as a number
    std::int64_t number_ = 0;          // its value
    // A scalar stored as text: its text among the document's names.
    const char* text_ = nullptr;
    std::uint32_t text_size_ = 0;
    int fallback_line_ = 0;
    std::string missing_;  // an absent node: the path from there ("look.shape", "[3]")
};

// Reads `text` as a whole number the way a node's as_int does; fails at `where`.
int whole_number(const std::string& text, const DataNode& where);

// Whether a compiled tree keeps `text` as a number: a whole number or a colour
// ("0x" and six lower-case hex digits) spelled exactly as a node gives it back
// as text, within a level's int range. `colour` tells which it is.
bool stored_number(std::string_view text, long long& value, bool& colour);

// "piece{1..8}_taken" -> piece1_taken .. piece8_taken; names without braces
// stand for themselves. A malformed range fails at `where`.
std::vector<std::string> expand_names(const std::string& pattern, const DataNode& where);

}  // namespace engine
