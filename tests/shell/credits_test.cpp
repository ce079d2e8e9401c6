// The credits line on the options panel, from the build's picture list: each
// set once with its licence, the authors an attribution licence asks for, and
// a fixed line when the list is missing or does not read.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/credits.h"

namespace {

TEST(Credits, EachSetOnceWithItsLicenceAndTheAuthorsAttributionAsksFor) {
    const std::string header = "name\tset\ticon\tversion\tlicence\tauthor\trecoloured\n";
    struct Case {
        std::string list, line;
    };
    for (const Case& c : std::vector<Case>{
             {header + "fluent/key\tFluent Emoji Flat\tkey\t1.2.6\tMIT\tMicrosoft Corporation\tno\n"
                       "fluent/door\tFluent Emoji Flat\tdoor\t1.2.6\tMIT\tMicrosoft Corporation\tyes\n"
                       "game/anvil\tGame Icons\tanvil\t1.2.4\tCC BY 3.0\tLorc\tyes\n"
                       "game/safe\tGame Icons\tsafe\t1.2.4\tCC BY 3.0\tDelapouite\tyes\n"
                       "game/key\tGame Icons\tkey\t1.2.4\tCC BY 3.0\tLorc\tyes\n",
              "Pictures: Fluent Emoji Flat (MIT, Microsoft Corporation); Game Icons (CC BY 3.0), icons made by "
              "Delapouite, Lorc."},
             // Columns found by their names; Windows line ends; short and
             // unreadable rows left out.
             {"set\tauthor\tlicence\r\nFluent Emoji Flat\tMicrosoft Corporation\tMIT\r\nshort\r\n"
              "Bad\x01Set\tX\tMIT\r\n",
              "Pictures: Fluent Emoji Flat (MIT, Microsoft Corporation)."},
             {"", shell::kFixedCredits},
             {header, shell::kFixedCredits},
             {"name\tset\ticon\n" "fluent/key\tFluent Emoji Flat\tkey\n", shell::kFixedCredits}}) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(shell::picture_credits(c.list), c.line);
    }
    EXPECT_EQ(shell::read_picture_credits(std::filesystem::path("/nonexistent/pictures.tsv")), shell::kFixedCredits);
}

}  // namespace
