#include "engine/data_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>
#include <sstream>
#include <unordered_map>

#include "platform/log.h"
#include "proof_key.h"

namespace engine {
namespace {

constexpr char kMagic[] = "ESCDATA";  // followed by the version byte
constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;
constexpr std::size_t kHeaderSize = kMagicSize + 1 + 4 + 4 + 2;
using Proof = std::array<unsigned char, kProofBytes>;

// The proof of the first `n` bytes of a compiled file; false if none could
// be made (then nothing is proven).
bool proof_of(const std::uint8_t* p, std::size_t n, Proof& out) {
    static constexpr char key[] = ESCAPE_PROOF_KEY;
    unsigned int size = 0;
    return HMAC(EVP_sha256(), key, static_cast<int>(sizeof key - 1), p, n, out.data(), &size) && size == kProofBytes;
}

// Where the payload of a compiled file with a whole header ends.
std::size_t payload_end(const unsigned char* p) {
    const std::size_t name_size =
        static_cast<std::size_t>(p[kMagicSize + 9]) | static_cast<std::size_t>(p[kMagicSize + 10]) << 8;
    return kHeaderSize + name_size + read_word(p + kMagicSize + 1);
}

std::string too_many_nodes() {
    return "more than " + std::to_string(kMaxDataNodes) + " nodes; a data file holds at most that many";
}

// FNV-1a over 8-byte words (then the tail bytes): catches damage, not tampering
// (the tree is verified whole after it).
std::uint32_t checksum(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Builds the node tree straight from the parser's events, in the shapes
// DataNode reads (engine/level_error.h): a null is its line, a scalar its
// place in the table, which holds its line and where its text is (a plain
// whole number: a number), a list its items then its line (typed when all are
// numbers), a mapping its
// values in file order then its place in the table, which holds its line and
// keys. The root holds the tree, that table and the texts and key names.
class TreeBuilder : public YAML::EventHandler {
public:
    explicit TreeBuilder(const std::string& file) : file_(file) { root_ = b_.StartVector(); }

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override {
        if (expecting_key()) fail(mark, "a key that is not a name");
        count(mark, 1);
        b_.UInt(line_of(mark));
        value_done();
    }

    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
        fail(mark, "aliases (*name) are not allowed in a data file; write the node out");
    }

    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t, const std::string& value) override {
        if (expecting_key()) {
            if (value.empty() || value[0] == '\x01' || value.find('\0') != std::string::npos)
                fail(mark, "a key that is not a name");
            auto& f = stack_.back();
            f.keys.push_back(value);
            f.key_lines.push_back(line_of(mark));
            f.expecting_key = false;
            return;
        }
        count(mark, 1);
        std::uint32_t line = static_cast<std::uint32_t>(line_of(mark));
        if (long long v = 0; line < (1u << DataNode::kNumberLineBits)) {
            if (bool colour = false; stored_number(value, v, colour)) {
                b_.Int(v * (std::int64_t{1} << DataNode::kNumberValueShift) + (colour ? DataNode::kNumberColour : 0) + line);
                value_done(true);
                return;
            }
        }
        // [line, where, size] in the table; the text among the names.
        const std::uint32_t index = static_cast<std::uint32_t>(table_.size() / 4);
        put_word(line);
        put_word(name_at(value));
        put_word(static_cast<std::uint32_t>(value.size()));
        b_.UInt(DataNode::kTextBase + index);
        value_done();
    }

    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        open(mark, false);
    }
    void OnSequenceEnd() override { close(); }

    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        open(mark, true);
    }
    void OnMapEnd() override { close(); }

    // The finished buffer; an empty document is one null node.
    std::vector<std::uint8_t> finish() {
        if (!started_) b_.UInt(1);
        b_.Blob(table_.data(), table_.size());
        if (names_.empty()) names_.push_back('\0');
        b_.Blob(names_.data(), names_.size());
        b_.EndVector(root_, false, false);
        b_.Finish();
        return b_.GetBuffer();
    }

private:
    struct Frame {
        bool map = false;
        std::size_t start = 0;
        std::uint32_t line = 0;
        bool expecting_key = false;
        bool numbers = true;  // a list holding stored numbers only so far
        std::vector<std::string> keys;
        std::vector<int> key_lines;
    };

    static int line_of(const YAML::Mark& m) { return m.line >= 0 ? m.line + 1 : 0; }

    // Counts nodes as a reader of the tree meets them (a container: itself
    // and its line or table place), so both forms are held to one cap.
    void count(const YAML::Mark& mark, std::size_t more) {
        nodes_ += more;
        if (nodes_ > kMaxDataNodes) fail(mark, too_many_nodes());
    }

    [[noreturn]] void fail(const YAML::Mark& mark, const std::string& message) const {
        throw LevelError(file_, line_of(mark), "", message);
    }

    bool expecting_key() const { return !stack_.empty() && stack_.back().map && stack_.back().expecting_key; }

    void value_done(bool number = false) {
        started_ = true;
        if (stack_.empty()) return;
        if (stack_.back().map) stack_.back().expecting_key = true;
        else if (!number) stack_.back().numbers = false;
    }

    void open(const YAML::Mark& mark, bool map) {
        if (expecting_key()) fail(mark, "a key that is not a name");
        if (static_cast<int>(stack_.size()) >= kMaxDataDepth)
            fail(mark, "nested more than " + std::to_string(kMaxDataDepth) + " levels deep");
        count(mark, 2);
        Frame f;
        f.map = map;
        f.expecting_key = map;
        f.line = static_cast<std::uint32_t>(line_of(mark));
        f.start = b_.StartVector();
        stack_.push_back(std::move(f));
    }

    void put_word(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) table_.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }

    // Where a key or a text sits among the names; each is kept once.
    std::uint32_t name_at(const std::string& key) {
        auto [it, added] = name_offsets_.try_emplace(key, static_cast<std::uint32_t>(names_.size()));
        if (added) names_.append(key.c_str(), key.size() + 1);
        return it->second;
    }

    void close() {
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        if (f.map) {
            std::vector<std::uint32_t> sorted(f.keys.size());
            std::iota(sorted.begin(), sorted.end(), 0u);
            std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
                return std::strcmp(f.keys[a].c_str(), f.keys[b].c_str()) < 0;
            });
            for (std::size_t i = 1; i < sorted.size(); ++i) {
                if (f.keys[sorted[i]] == f.keys[sorted[i - 1]]) {
                    auto later = std::max(sorted[i], sorted[i - 1]);
                    throw LevelError(file_, f.key_lines[later], "", "key '" + f.keys[later] + "' given twice");
                }
            }
            // [line, n, name of each slot..., slot of each key in name order...]
            const std::uint32_t index = static_cast<std::uint32_t>(table_.size() / 4);
            put_word(f.line);
            put_word(static_cast<std::uint32_t>(f.keys.size()));
            for (const auto& key : f.keys) put_word(name_at(key));
            for (std::uint32_t slot : sorted) put_word(slot);
            b_.Int(index);
            b_.EndVector(f.start, false, false);
        } else if (f.numbers) {
            // Typed, so a load checks its bounds once rather than each item.
            b_.Int(f.line);
            b_.EndVector(f.start, true, false);
        } else {
            b_.UInt(f.line);
            b_.EndVector(f.start, false, false);
        }
        value_done();
    }

    const std::string& file_;
    flexbuffers::Builder b_{4096, flexbuffers::BUILDER_FLAG_SHARE_ALL};
    std::size_t root_ = 0;
    std::vector<Frame> stack_;
    std::vector<std::uint8_t> table_;
    std::string names_;
    std::unordered_map<std::string, std::uint32_t> name_offsets_;
    std::size_t nodes_ = 0;
    bool started_ = false;
};

[[noreturn]] void refuse(const std::string& file, const std::string& message) { throw LevelError(file, 0, "", message); }

// Takes from `budget` the nodes a reader meets walking the tree from `r`
// (a node reached by several ways counts each time, a cycle for ever);
// false when they are more than the budget or nest deeper than a data file.
bool walk_within(flexbuffers::Reference r, std::size_t& budget, int depth) {
    if (budget == 0) return false;
    --budget;
    switch (r.GetType()) {
        case flexbuffers::FBT_VECTOR_INT: {
            const std::size_t n = r.AsTypedVector().size();
            if (n > budget) return false;
            budget -= n;
            return true;
        }
        case flexbuffers::FBT_VECTOR: {
            if (depth > kMaxDataDepth) return false;
            auto v = r.AsVector();
            const std::size_t n = v.size();
            if (n > budget) return false;
            for (std::size_t i = 0; i < n; ++i) {
                auto item = v[i];
                const auto type = item.GetType();
                if (type == flexbuffers::FBT_VECTOR || type == flexbuffers::FBT_VECTOR_INT) {
                    if (!walk_within(item, budget, depth + 1)) return false;
                } else {
                    if (budget == 0) return false;
                    --budget;
                }
            }
            return true;
        }
        default:
            return true;
    }
}

DataNode read_compiled(std::string_view bytes, const std::string& file) {
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < kHeaderSize) refuse(file, "compiled data file is truncated (no whole header)");
    if (bytes.size() > kMaxCompiledBytes) refuse(file, "compiled data file is far larger than any data file");
    if (p[kMagicSize] != kDataFormatVersion)
        refuse(file, "compiled data file has format version " + std::to_string(p[kMagicSize]) + "; this game reads version " +
                         std::to_string(kDataFormatVersion) + " (rebuild the data)");
    std::uint32_t size = read_word(p + kMagicSize + 1);
    std::uint32_t sum = read_word(p + kMagicSize + 5);
    std::size_t name_size = static_cast<std::size_t>(p[kMagicSize + 9]) | static_cast<std::size_t>(p[kMagicSize + 10]) << 8;
    if (bytes.size() - kHeaderSize < name_size || bytes.size() - kHeaderSize - name_size < size)
        refuse(file, "compiled data file is truncated");
    const std::size_t end = kHeaderSize + name_size + size;
    const bool has_proof = bytes.size() - end == kProofBytes;
    if (bytes.size() != end && !has_proof) refuse(file, "compiled data file has bytes after its end");
    auto doc = std::make_shared<DataDoc>();
    doc->file.assign(bytes.data() + kHeaderSize, name_size);
    // A copy: the buffer must be aligned for FlexBuffers' reads.
    doc->bytes.assign(p + kHeaderSize + name_size, p + end);
    if (sum != checksum(doc->bytes.data(), doc->bytes.size()))
        refuse(file, "compiled data file is damaged (checksum mismatch)");
    if (has_proof) {
        Proof proof;
        doc->proven = proof_of(p, end, proof) && CRYPTO_memcmp(proof.data(), p + end, kProofBytes) == 0;
        if (!doc->proven)
            platform::log_warn(file + ": the compiled data file's proof is not this build's; every check is made");
    }
    // Once verified, every read of the buffer stays inside it whatever the
    // shapes: a node of an unexpected type reads as a fault of the field.
    // The tracker checks each place once, so a node many others point at
    // costs no more than one.
    std::vector<std::uint8_t> checked;
    flexbuffers::Verifier verifier(doc->bytes.data(), doc->bytes.size(), &checked, true, 2 * kMaxDataDepth + 4);
    if (doc->bytes.size() < 3 || !verifier.VerifyBuffer() || !doc->open_tree())
        refuse(file, "compiled data file is damaged (its node tree does not check)");
    // Checked once, a shared node is still read wherever it is met.
    if (std::size_t budget = kMaxDataNodes; !walk_within(doc->tree, budget, 1))
        refuse(file, "compiled data file is damaged (its node tree holds " + too_many_nodes() + ")");
    if (doc->file.empty() || doc->file.find('\0') != std::string::npos) doc->file = file;
    return DataNode(std::shared_ptr<const DataDoc>(std::move(doc)));
}

std::vector<std::uint8_t> build_tree(std::string_view yaml, const std::string& file) {
    if (yaml.size() > kMaxDataFileBytes)
        refuse(file, "file is " + std::to_string(yaml.size()) + " bytes; a data file is at most " +
                         std::to_string(kMaxDataFileBytes / 1024) + " KB");
    if (auto nul = yaml.find('\0'); nul != std::string_view::npos) {
        int line = 1 + static_cast<int>(std::count(yaml.begin(), yaml.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
        throw LevelError(file, line, "", "a NUL byte: a data file is text");
    }
    TreeBuilder tree(file);
    std::istringstream in{std::string(yaml)};
    try {
        YAML::Parser parser(in);
        parser.HandleNextDocument(tree);
    } catch (const YAML::DeepRecursion& e) {
        throw LevelError(file, e.mark.line >= 0 ? e.mark.line + 1 : 0, "",
                         "nested more than " + std::to_string(kMaxDataDepth) + " levels deep");
    } catch (const YAML::Exception& e) {
        throw LevelError(file, e.mark.line >= 0 ? e.mark.line + 1 : 0, "", "bad syntax: " + e.msg);
    }
    auto out = tree.finish();
    // As large as the compiled file would be, so both forms keep one cap.
    if (kHeaderSize + std::min<std::size_t>(file.size(), 0xFFFF) + out.size() > kMaxCompiledBytes)
        refuse(file, "compiles to more than " + std::to_string(kMaxCompiledBytes / 1024) +
                         " KB; a data file's compiled form is at most that");
    return out;
}

}  // namespace

std::string wrap_compiled(std::string_view tree, const std::string& source_name) {
    std::string name = source_name.substr(0, 0xFFFF);
    auto* p = reinterpret_cast<const std::uint8_t*>(tree.data());
    std::string out(kMagic, kMagicSize);
    out.push_back(static_cast<char>(kDataFormatVersion));
    put_u32(out, static_cast<std::uint32_t>(tree.size()));
    put_u32(out, checksum(p, tree.size()));
    out.push_back(static_cast<char>(name.size() & 0xFF));
    out.push_back(static_cast<char>(name.size() >> 8));
    out += name;
    out.append(tree);
    return out;
}

std::string compile_data(std::string_view yaml, const std::string& source_name) {
    auto tree = build_tree(yaml, source_name);
    return wrap_compiled({reinterpret_cast<const char*>(tree.data()), tree.size()}, source_name);
}

std::string mark_proven(std::string compiled) {
    if (compiled.size() < kHeaderSize || !is_compiled_data(compiled)) return compiled;
    const auto* p = reinterpret_cast<const unsigned char*>(compiled.data());
    const std::size_t end = payload_end(p);
    if (end > compiled.size()) return compiled;
    Proof proof;
    if (!proof_of(p, end, proof)) return compiled;
    compiled.resize(end);  // a file marked before gets its proof again
    compiled.append(reinterpret_cast<const char*>(proof.data()), proof.size());
    return compiled;
}

bool is_compiled_data(std::string_view bytes) { return bytes.substr(0, kMagicSize) == std::string_view(kMagic, kMagicSize); }

DataNode read_data(std::string_view bytes, const std::string& file) {
    if (is_compiled_data(bytes)) return read_compiled(bytes, file);
    auto doc = std::make_shared<DataDoc>();
    doc->bytes = build_tree(bytes, file);
    doc->file = file;
    if (!doc->open_tree()) refuse(file, "data file could not be compiled");
    return DataNode(std::shared_ptr<const DataDoc>(std::move(doc)));
}

namespace {

// What a path names that is not a data file, or "" for a regular file.
std::string not_a_file(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "is a folder, not a data file";
    const char* what = S_ISFIFO(st.st_mode) ? "a pipe" : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device" : "not a regular file";
    return std::string("is ") + what + ", not a data file";
}

}  // namespace

DataNode read_data_file(const std::string& path, const std::string& shown) {
    const std::string& name = shown.empty() ? path : shown;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) refuse(name, "cannot open: no such file");
    if (auto what = not_a_file(st); !what.empty()) refuse(name, what);
    // Without blocking, so a pipe put in the file's place meanwhile cannot
    // hold the game up; what was opened is checked again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) refuse(name, "cannot open the file");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) refuse(name, "cannot read the file's size");
    if (auto what = not_a_file(st); !what.empty()) refuse(name, what);
    // A huge file is refused by its size, before it is read.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > kMaxCompiledBytes)
        refuse(name, "file is " + std::to_string(size) + " bytes; a data file is at most " +
                         std::to_string(kMaxDataFileBytes / 1024) + " KB (" + std::to_string(kMaxCompiledBytes / 1024) +
                         " KB compiled)");
    // Read over whole, so not filled first.
    std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(size) + 1]);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, text.get() + got, static_cast<std::size_t>(size) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refuse(name, "cannot read the file");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return read_data({text.get(), got}, name);
}

}  // namespace engine
