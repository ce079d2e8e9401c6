/*
 * Assembles the running app: DesktopApp builds the services, stores and level source, hands them
 * to Main through a MainConfig and puts Main on the stage. Parts owns all of these, while the
 * config carries mostly plain pointers into it, so Parts has to outlive Main. Settings are loaded
 * early because the store address and the save folder depend on them. After construction the class
 * only forwards the back key and focus changes to Main.
 */
#include "shell/desktop_app.h"

#include "engine/level_movie.h"
#include "platform/log.h"
#include "platform/service_standins.h"
#include "shell/desktop_services.h"
#include "shell/hint_book.h"
#include "shell/main_clip.h"
#include "shell/settings.h"
#include "shell/sqlite_store.h"

namespace shell {

namespace {
// Adapts the engine's opener interface to the platform's, so addresses opened from a level pass
// the same checks in DesktopOpener. It holds a reference, so the opener must live longer.
class LevelStoreOpener : public engine::StoreOpener {
public:
    explicit LevelStoreOpener(platform::UrlOpener& o) : o_(o) {}
    void open(const std::string& address) override { o_.open(address); }

private:
    platform::UrlOpener& o_;
};
}  // namespace

struct DesktopApp::Parts {
    Parts(platform::Stage& stage, platform::Scheduler& sch, platform::SoundOutput& sound, DesktopAppOptions o)
        : options(std::move(o)),
          stage(stage),
          reachability(sch),
          standins(stage, sch, wall_clock_seconds),
          lifecycle([this] {
              // Reads on_exit when the exit is requested, and an empty one is allowed. Capturing
              // `this` works because Parts stays at one address behind its unique_ptr.
              if (options.on_exit) options.on_exit();
          }),
          level_opener(opener),
          engine_services{sch, stage, sound, &level_opener, ""} {}

    DesktopAppOptions options;
    platform::Stage& stage;
    SystemDate date;
    DesktopOpener opener;
    HttpReachability reachability;
    std::unique_ptr<SqliteStore> service_store;  // what the stand-ins remember, beside the save
    platform::StandInServices standins;
    CallbackLifecycle lifecycle;
    LevelStoreOpener level_opener;
    engine::EngineServices engine_services;
    std::unique_ptr<MovieFolder> levels;
    std::unique_ptr<SqliteStore> store;
    std::filesystem::path save_folder;
    std::shared_ptr<Main> main;
};

DesktopApp::DesktopApp(platform::Stage& stage, platform::Scheduler& scheduler, platform::SoundOutput& sound,
                       DesktopAppOptions options)
    : parts_(std::make_unique<Parts>(stage, scheduler, sound, std::move(options))) {
    // The options were moved into Parts, so from here on they must be read through p.options and
    // not from the parameter.
    auto& p = *parts_;
    MainConfig cfg;
    cfg.stage = &stage;
    cfg.scheduler = &scheduler;
    cfg.sound = &sound;
    cfg.services.date = &p.date;
    cfg.services.opener = &p.opener;
    cfg.services.reachability = &p.reachability;
    cfg.services.lifecycle = &p.lifecycle;
    p.standins.fill(cfg.services);
    cfg.settings = load_settings(p.options.data_dir / "settings.data", user_settings_file());
    cfg.hints = load_hint_book(p.options.data_dir / "hints.data");
    cfg.credits = read_picture_credits(p.options.data_dir / "pictures" / "pictures.tsv");
    // Parts was built before the settings were read and left this address empty. It has to be
    // filled in before MovieFolder receives engine_services.
    p.engine_services.store_address = cfg.settings.store_page;
    // The option wins over the settings: with /tmp/a in the options and /tmp/b in the settings,
    // progress is kept in /tmp/a.
    p.save_folder = !p.options.save_folder.empty()        ? p.options.save_folder
                    : !cfg.settings.save_folder.empty() ? std::filesystem::path(cfg.settings.save_folder)
                                                        : default_save_folder();
    platform::log_info("save: progress is kept in " + path_for_log(p.save_folder));
    // One lock for both stores: two copies started at once cannot each take one.
    auto lock = SaveFolderLock::take(p.save_folder);
    p.store = SqliteStore::open(p.save_folder, "room1", lock);
    p.service_store = SqliteStore::open(p.save_folder, "services", lock);
    p.standins.remember_in(p.service_store.get());
    cfg.store = p.store.get();
    p.levels = std::make_unique<MovieFolder>(p.options.data_dir / "movies", p.engine_services);
    cfg.levels = p.levels.get();
    p.main = Main::create(std::move(cfg));
    stage.add_child(p.main);
}

DesktopApp::~DesktopApp() {
    // The stage shares ownership of Main, so it must let go first; otherwise the reset below would
    // leave Main alive with pointers into destroyed Parts.
    if (parts_->main) parts_->main->remove_from_parent();
    parts_->main.reset();
}

Main& DesktopApp::main() { return *parts_->main; }
void DesktopApp::back_key() { parts_->main->handleKeys_back(); }
void DesktopApp::deactivated() { parts_->main->deActivate(); }
void DesktopApp::activated() { parts_->main->activate(); }
const std::filesystem::path& DesktopApp::save_folder() const { return parts_->save_folder; }

}  // namespace shell
