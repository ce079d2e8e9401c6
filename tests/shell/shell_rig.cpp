/*
 * Drives a whole app on a virtual clock for the shell tests, with fake level movies in place of
 * real ones. Rig's constructor makes a temporary folder, catches the log and opens the store;
 * start() then builds the app over them, and the helpers tap, wait and read back by path. Time
 * moves only through the scheduler, so a load or a tap has its effect once the clock is advanced.
 * Values queried as saved come from what was flushed to the store, not from the app's memory.
 */
#include "shell_rig.h"

#include <cstdlib>

#include "shell/settings.h"

namespace shell_test {

using platform::Clip;

FakeMovie::FakeMovie(int* unloads, int* resumes) : unloads_(unloads), resumes_(resumes) {
    root_ = std::make_shared<Clip>("level", 1);
    root_->stop();
    // Held weakly because the root owns this listener: a strong pointer would make the clip keep
    // itself alive.
    std::weak_ptr<platform::DisplayObject> wr = root_;
    root_->add_listener(platform::EventType::added, "onAdded", [wr](platform::Event&) {
        auto r = wr.lock();
        for (auto* p = r ? r->parent() : nullptr; p; p = p->parent())
            if (auto a = p->child("LoaderAnim")) {
                a->visible = false;
                break;
            }
        if (r) r->remove_listener(platform::EventType::added, "onAdded");
    });
    game_ = std::make_shared<Clip>("gameMc", 73);
    game_->own_rect = {0, 0, 800, 480};
    const std::pair<int, const char*> labels[] = {{1, "start"}, {7, "inst"}, {13, "init"}, {17, "p1"},
                                                  {18, "p2"},   {19, "p3"},  {67, "gover"}, {73, "end"}};
    // Every labelled frame stops the clip, so it rests on a label until a test moves it.
    for (auto [f, l] : labels) {
        game_->set_label(f, l);
        game_->set_script(f, [](Clip& c) { c.stop(); });
    }
    root_->add_child(game_);
}

// A repeated call returns early, so the shared counter rises once per movie.
void FakeMovie::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    ++*unloads_;
    game_->stop();
    root_->remove_from_parent();
}

void FakeLevels::load(int n, Done done) {
    ++loads;
    loaded_numbers.push_back(n);
    if (hold) {
        held_.emplace_back(n, std::move(done));
        return;
    }
    // Even a zero delay answers from the scheduler, after load() has returned, so callers must
    // cope with a level that is not there yet.
    sch_.delay(0, [this, n, done] {
        if (damaged.count(n) || !installed.count(n)) {
            done(nullptr, "level-" + std::to_string(n) + ":3: rooms: not a map");
            return;
        }
        auto m = std::make_unique<FakeMovie>(&unloads, &resumes);
        last = m.get();
        done(std::move(m), "");
    });
}

// The list is moved out first, so a callback that asks for another held load adds to a fresh list
// and not to the one being walked. Held loads succeed whatever `damaged` and `installed` say.
void FakeLevels::answer_held() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& [n, done] : held) {
        auto m = std::make_unique<FakeMovie>(&unloads, &resumes);
        last = m.get();
        done(std::move(m), "");
    }
}

Rig::Rig() {
    sch.set_stage(stage.get());
    std::string tmpl = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    old_sink_ = platform::set_log_sink([this](platform::LogLevel, const std::string& m) { log.push_back(m); });
    settings = shell::load_settings(std::filesystem::path(ESCAPE_DATA_DIR) / "settings.data", {});
    hints[1] = {{"p1", "Look under the mat."}, {"p2", "The clock shows the code."}};
    hints[8] = {{"p1", "a"}, {"p2", "b"}, {"p3", "c"}};
    folder_lock = shell::SaveFolderLock::take(dir);
    store = shell::SqliteStore::open(dir, "room1", folder_lock);
}

// The app goes before the stores it points to, and the services let go of theirs before it is
// destroyed. The log sink outlasts both stores because it writes into this object's log.
Rig::~Rig() {
    stop();
    svc.memory.attach(nullptr);
    services_store.reset();
    store.reset();
    platform::set_log_sink(old_sink_);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    sch.set_stage(nullptr);
}

void Rig::seed(const std::string& key, platform::StoreValue v) {
    store->set(key, std::move(v));
    ASSERT_TRUE(store->flush());
}

void Rig::start() {
    // A test may have pointed dir at another rig's folder; the lock must belong to the folder in
    // use.
    if (!folder_lock || folder_lock->folder() != dir) folder_lock = shell::SaveFolderLock::take(dir);
    if (!store) store = shell::SqliteStore::open(dir, "room1", folder_lock);
    if (!services_store) services_store = shell::SqliteStore::open(dir, "services", folder_lock);
    svc.memory.attach(services_store.get());
    shell::MainConfig cfg;
    cfg.stage = stage.get();
    cfg.scheduler = &sch;
    cfg.sound = &sound;
    cfg.services = svc.services();
    cfg.settings = settings;
    cfg.store = store.get();
    cfg.levels = &levels;
    cfg.hints = shell::HintBook::of(hints);
    main = shell::Main::create(cfg);
    stage->add_child(main);
    frame();
}

void Rig::stop() {
    if (main) {
        main->remove_from_parent();
        main.reset();
    }
}

void Rig::restart() {
    stop();
    store.reset();
    svc.memory.attach(nullptr);
    services_store.reset();
    start();
}

// The level's own objects are searched first, so a path found in both resolves to the level's.
platform::DisplayPtr Rig::find(const std::string& path) const {
    if (auto lm = main->level_main())
        if (auto d = lm->find_path(path)) return d;
    return main->find_path(path);
}

platform::Clip* Rig::clip(const std::string& path) const {
    auto d = find(path);
    return d ? d->as_clip() : nullptr;
}

void Rig::tap(const std::string& path) {
    auto d = find(path);
    ASSERT_TRUE(d) << path << " not found";
    ASSERT_TRUE(d->takes_input()) << path << " takes no input";
    auto c = d->stage_bounds().centre();
    // The topmost object at the centre must be the target or something inside it; otherwise the
    // tap would land on whatever covers it.
    ASSERT_EQ(stage->hit(c).get() == d.get() || d->contains(stage->hit(c).get()), true)
        << path << " is covered by " << stage->hit(c)->name;
    stage->pointer_down(c);
    stage->pointer_up(c);
    wait(1);
    frame();
}

std::string Rig::text(const std::string& path) const {
    auto d = find(path);
    auto t = d ? d->as_text() : nullptr;
    return t ? t->text : "(no text at " + path + ")";
}

// Gives -999 both for a key never flushed and for one of another kind.
std::int64_t Rig::saved_int(const std::string& key) const {
    auto v = saved(key);
    if (!v || !std::holds_alternative<std::int64_t>(*v)) return -999;
    return std::get<std::int64_t>(*v);
}

bool Rig::saved_bool(const std::string& key) const {
    auto v = saved(key);
    return v && std::holds_alternative<bool>(*v) && std::get<bool>(*v);
}

// A failed ASSERT leaves only this helper, so the calling test carries on.
void Rig::to_main_page() {
    wait(4000);
    ASSERT_EQ(main->screen(), "mainpage");
}

void Rig::to_level_select() {
    to_main_page();
    tap("play_btnm");
    wait(10);
    ASSERT_EQ(main->screen(), "level");
}

void Rig::enter(int n) {
    // Six tiles to a page: tile 17 gives (17 - 1) / 6 = page 2, reached when the strip's x is
    // about -2000.
    int page = (n - 1) / 6;
    for (int guard = 0; guard < 8; ++guard) {
        auto strip = find("comm1.commonlevel1");
        int at = static_cast<int>(-strip->x / 1000 + 0.5);
        if (at == page) break;
        tap(at < page ? "nextlevel" : "prevlevel");
        wait(600);
    }
    tap("comm1.commonlevel1.S" + std::to_string(n));
    wait(10);
}

void Rig::level_goto(const std::string& label) {
    auto m = main->level_main();
    ASSERT_TRUE(m) << "no level shown";
    m->as_clip()->goto_and_stop(label);
    frame();
}

bool Rig::logged(const std::string& part) const {
    for (const auto& l : log)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace shell_test
