#pragma once
// The build step that makes the game's pictures: it reads every data file
// for the pictures it names (`art: fluent/<icon>` or `art: game/<icon>` in
// any mapping, or a list of such names under `pictures:`), finds each in its art set (npm packages installed by
// scripts/setup.sh), checks it as the game will (engine/picture_check.h) and
// writes, into the data folder's pictures/ folder and nothing else:
//   <set>/<icon>.svg   one per picture named
//   pictures.tsv       name, set, icon, version, licence, author, recoloured
//   NOTICE.txt         the licence notice of every set a picture comes from
// A name that is malformed or not in its set fails the step with
// "file:line: art: what is wrong", as level faults do.
#include <iosfwd>
#include <string>
#include <vector>

namespace escape_tools {

// `sets_dir` holds node_modules/@iconify-json/<set>; `files` are paths under
// `root`, named in faults as given. Returns the exit code (0: all written;
// 1: faults, each written to `err`, and the old pictures left as they were).
int run_picture_step(const std::string& sets_dir, const std::string& out_dir, const std::string& root,
                     const std::vector<std::string>& files, std::ostream& err);

}  // namespace escape_tools
