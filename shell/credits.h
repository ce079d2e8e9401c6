#pragma once
// The credits line the pictures' licences ask for, shown on the options
// panel. Read from the build's list of shipped pictures
// (<data dir>/pictures/pictures.tsv: name set icon version licence author
// recoloured, one row a picture, a header row first): each set once with its
// licence, and for sets under an attribution licence (CC BY) the authors of
// the pictures used. The list is input we did not write: capped, and a row
// that does not read is left out; without a usable list, a fixed line.
#include <filesystem>
#include <string>

namespace shell {

inline constexpr const char* kFixedCredits =
    "Pictures: Fluent Emoji Flat (MIT, Microsoft Corporation); Game Icons (CC BY 3.0, game-icons.net).";

std::string picture_credits(const std::string& tsv_text);
// The line for the list at `tsv` (kFixedCredits when it is missing or unusable).
std::string read_picture_credits(const std::filesystem::path& tsv);

}  // namespace shell
