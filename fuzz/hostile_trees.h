#pragma once
// Compiled data files whose checksums hold but whose trees are built to cost
// a reader: one vector that many others point at, a chain in which each
// vector points twice at the next, a vector that holds itself, more nodes
// than a data file may hold, and one at the size cap. The tests load each
// through every path that reads a compiled file; the fuzzers start from them.
#include <flatbuffers/flexbuffers.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data_file.h"

namespace fuzz {

struct HostileTree {
    std::string name;
    std::string bytes;
};

namespace hostile {

// The root every compiled file has: [tree, table, names]; `pad` more bytes
// of names fill the file to a given size.
template <typename Tree>
std::string wrap(Tree&& tree, std::size_t pad = 0) {
    flexbuffers::Builder b(1 << 16);
    const std::size_t root = b.StartVector();
    tree(b);
    const std::uint8_t table[12] = {};
    b.Blob(table, sizeof table);
    std::string names(pad + 1, '\0');
    b.Blob(names.data(), names.size());
    b.EndVector(root, false, false);
    b.Finish();
    const auto& out = b.GetBuffer();
    return engine::wrap_compiled({reinterpret_cast<const char*>(out.data()), out.size()}, "hostile.yaml");
}

// A list of `items` numbers, then a list of `refs` references to it.
inline std::string shared_vector(std::size_t items, std::size_t refs, std::size_t pad = 0) {
    return wrap(
        [&](flexbuffers::Builder& b) {
            const std::size_t outer = b.StartVector();
            const std::size_t inner = b.StartVector();
            for (std::size_t i = 0; i < items; ++i) b.UInt(1);
            b.EndVector(inner, false, false);
            const auto shared = b.LastValue();
            for (std::size_t i = 1; i < refs; ++i) b.ReuseValue(shared);
            b.UInt(1);
            b.EndVector(outer, false, false);
        },
        pad);
}

// Each vector holds the one below it twice: 2^depth nodes to a reader.
inline void chain(flexbuffers::Builder& b, int depth) {
    const std::size_t v = b.StartVector();
    if (depth == 0) {
        b.UInt(1);
    } else {
        chain(b, depth - 1);
        b.ReuseValue(b.LastValue());
    }
    b.UInt(1);
    b.EndVector(v, false, false);
}

inline std::string deep_sharing(int depth) {
    return wrap([&](flexbuffers::Builder& b) { chain(b, depth); });
}

// Items of a vector sit where the vector's reference points; an item whose
// offset is 0 points back at the vector that holds it.
struct Place : flexbuffers::Vector {
    explicit Place(const flexbuffers::Vector& v) : flexbuffers::Vector(v) {}
    std::size_t at(const std::uint8_t* start) const { return static_cast<std::size_t>(data_ - start); }
    std::uint8_t width() const { return byte_width_; }
};

inline std::string holds_itself() {
    std::string file = wrap([](flexbuffers::Builder& b) {
        const std::size_t v = b.StartVector();
        b.Vector([&] { b.UInt(1); });
        b.UInt(1);
        b.EndVector(v, false, false);
    });
    // The tree follows the header and source name; the root's first item
    // is the vector whose own first item is set to point at itself.
    const std::size_t start = 18 + static_cast<unsigned char>(file[16]);
    std::vector<std::uint8_t> tree(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
    auto root = flexbuffers::GetRoot(tree.data(), tree.size()).AsVector();
    Place self(root[0].AsVector());
    for (std::size_t i = 0; i < self.width(); ++i) tree[self.at(tree.data()) + i] = 0;
    return engine::wrap_compiled({reinterpret_cast<const char*>(tree.data()), tree.size()}, "hostile.yaml");
}

inline std::string wide(std::size_t items) {
    return wrap([&](flexbuffers::Builder& b) {
        const std::size_t v = b.StartVector();
        for (std::size_t i = 0; i < items; ++i) b.UInt(1);
        b.EndVector(v, false, false);
    });
}

// A shared vector padded to exactly `size` bytes.
inline std::string shared_of_size(std::size_t size) {
    const std::size_t items = 30000, refs = 100000;
    long long pad = 0;
    std::string file = shared_vector(items, refs);
    // The names' size shifts the alignment of what follows: a few tries.
    for (int tries = 0; tries < 16 && file.size() != size; ++tries) {
        pad = std::max(0LL, pad + static_cast<long long>(size) - static_cast<long long>(file.size()));
        file = shared_vector(items, refs, static_cast<std::size_t>(pad));
    }
    return file;
}

}  // namespace hostile

// Small ones also serve as seeds (the fuzzers' inputs are at most 64 KB).
inline std::vector<HostileTree> hostile_trees(bool small_only = false) {
    std::vector<HostileTree> out = {
        {"shared-vector", hostile::shared_vector(3000, 6000)},
        {"deep-sharing", hostile::deep_sharing(60)},
        {"holds-itself", hostile::holds_itself()},
        {"too-many-nodes", hostile::wide(engine::kMaxDataNodes + 1)},
    };
    if (small_only) return out;
    out.push_back({"shared-vector-large", hostile::shared_vector(30000, 60000)});
    out.push_back({"at-the-size-cap", hostile::shared_of_size(engine::kMaxCompiledBytes)});
    out.push_back({"over-the-size-cap", hostile::shared_of_size(engine::kMaxCompiledBytes + 1)});
    return out;
}

}  // namespace fuzz
