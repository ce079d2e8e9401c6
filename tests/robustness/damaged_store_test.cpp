// A store file that is damaged yet still gives up its rows (found by the
// store fuzzer: a broken index under an intact table) keeps the player's
// progress: the file is moved aside, what it gave goes into a fresh store,
// and the next start finds it there. Before, the game wrote into the damaged
// file, and the next start could no longer read it and began afresh.
#include <gtest/gtest.h>

#include "robust_rig.h"
#include "shell/saved_progress.h"
#include "shell/sqlite_store.h"

namespace robust {
namespace {

TEST(DamagedStore, ThatStillReadsKeepsTheProgressInAFreshStore) {
    TempDir tmp("damaged-store");
    fs::copy_file(fs::path(ESCAPE_TEST_DIR) / "fixtures" / "stores" / "damaged-index-played.sqlite",
                  tmp.path() / "room1.sqlite");
    LogCatcher log;
    shell::Progress p;
    {
        auto store = shell::SqliteStore::open(tmp.path(), "room1");
        EXPECT_FALSE(store->moved_aside().empty());
        EXPECT_TRUE(log.has("is damaged"));
        p.read(*store);
        EXPECT_EQ(p.coinPoint, 130);
        EXPECT_TRUE(p.levelopen[16]);
        EXPECT_TRUE(p.hintarr.paid(4, 18));
    }  // the app ends before saving anything itself
    log.clear();
    auto again = shell::SqliteStore::open(tmp.path(), "room1");
    EXPECT_TRUE(again->moved_aside().empty());
    EXPECT_TRUE(log.faults().empty());
    shell::Progress q;
    q.read(*again);
    EXPECT_EQ(q.coinPoint, 130);
    EXPECT_TRUE(q.levelopen[16]);
    EXPECT_TRUE(q.hintarr.paid(4, 18));
}

}  // namespace
}  // namespace robust
