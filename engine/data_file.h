#pragma once
// Data files (level files, the hint book) are written in YAML and shipped
// compiled: the build turns each into a tree of nodes, each with its source
// line, stored as a FlexBuffers buffer behind a short header. The game reads
// the compiled form; a YAML file given by hand goes through the same compiler
// on the fly, so both paths refuse the same faults with the same messages.
//
// Compiled layout: "ESCDATA" + format version (1 byte) | payload size (u32 LE)
// | payload checksum (u32 LE) | source name size (u16 LE) | source name
// | payload [| proof (kProofBytes), on a file the build proved]. The source
// name is what faults found at run time are reported under, so they still
// point at the YAML file and line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/level_error.h"

namespace engine {

constexpr std::uint8_t kDataFormatVersion = 7;
// Far larger than any real data file (the largest level is under 100 KB);
// anything bigger is refused before it is parsed.
constexpr std::size_t kMaxDataFileBytes = 512 * 1024;
// Deeper than any real file nests; keeps hostile nesting off the stack.
constexpr int kMaxDataDepth = 64;
// Both forms are held to the same caps, each about what kMaxDataFileBytes of
// text holds at the density of real files (the largest level: 79 KB of text,
// 137 KB compiled, 9,769 nodes). Nodes are counted as a reader walks the
// tree, so a node several parents share counts at each: no file can make a
// reader walk more than this, whatever it shares.
constexpr std::size_t kMaxCompiledBytes = 1024 * 1024;
constexpr std::size_t kMaxDataNodes = 64 * 1024;

// Compiles YAML text. Refuses (LevelError naming `source_name` and the line)
// bad syntax, aliases, a key that is not a name or is given twice, nesting
// deeper than kMaxDataDepth, a NUL byte, text over kMaxDataFileBytes and a
// tree over kMaxDataNodes or kMaxCompiledBytes.
std::string compile_data(std::string_view yaml, const std::string& source_name);

// Wraps a FlexBuffers node tree in the compiled header (what compile_data
// writes after building the tree; the fuzzers wrap their own trees with it).
std::string wrap_compiled(std::string_view tree, const std::string& source_name);

// Marks a compiled file as proven: the build calls it once the file has been
// loaded whole with every check, and loads may then skip the checks whose
// answer depends only on the content. The proof is a keyed digest
// (HMAC-SHA-256) of everything before it, under a key made for each build
// folder and kept out of the sources, so neither damage nor a hand edit can
// produce one. A proof that does not match is logged and the file is read
// as unproven, with every check.
constexpr std::size_t kProofBytes = 32;
std::string mark_proven(std::string compiled);

// Whether the bytes start like a compiled file (of any format version).
bool is_compiled_data(std::string_view bytes);

// The root node of a compiled file or of YAML text (compiled on the fly).
// A compiled file that is truncated, damaged or of another format version is
// refused with a LevelError naming `file`; its faults found later name the
// source it was compiled from.
DataNode read_data(std::string_view bytes, const std::string& file);

// The same from a file on disk; a missing file, a folder or an oversized file
// is refused by name before anything is read. Messages name the file as
// `shown` when given (the log writes the home folder as ~).
DataNode read_data_file(const std::string& path, const std::string& shown = "");

}  // namespace engine
