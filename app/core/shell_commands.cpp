/*
 * Lets a play script start the whole app, drive its menus and check its state. The host owns one
 * app run: starting builds stores, level services, level source and main clip in dependency order,
 * and stopping releases them in reverse, while the scripted services stay for the host's whole
 * life. Registration hooks the player's world up to the running app, so path lookups find its
 * clips. The `level` command then works through those lookups with taps and waits, and reads the
 * app's screen name to learn where it has got to.
 */
#include "app/core/shell_commands.h"

#include <cstdlib>
#include <sstream>

#include "platform/log.h"
#include "shell/hint_book.h"
#include "shell/settings.h"

namespace app {

namespace {

// Passes the engine's store requests on to the scripted services. It keeps a bare reference, which
// holds because the host's services outlive every opener made in start().
class OpenerForLevels : public engine::StoreOpener {
public:
    explicit OpenerForLevels(platform::UrlOpener& o) : o_(o) {}
    void open(const std::string& address) override { o_.open(address); }

private:
    platform::UrlOpener& o_;
};

// Gives a stored value the text that `expect saved` compares with. The case numbers follow the
// order of the alternatives in StoreValue; if that order changes, std::get throws. A missing key
// reads "(absent)", so a script can expect just that.
std::string describe(const std::optional<platform::StoreValue>& v) {
    if (!v) return "(absent)";
    switch (v->index()) {
        case 0: return std::get<bool>(*v) ? "true" : "false";
        case 1: return std::to_string(std::get<std::int64_t>(*v));
        case 2: {
            // A stream prints six significant digits by default: 2.0 becomes "2" and 1234567.0
            // becomes "1.23457e+06". Scripts must write doubles that way.
            std::ostringstream s;
            s << std::get<double>(*v);
            return s.str();
        }
        case 3: return std::get<std::string>(*v);
        default: {
            std::string s;
            for (auto i : std::get<std::vector<std::int64_t>>(*v)) s += (s.empty() ? "" : ",") + std::to_string(i);
            return s;
        }
    }
}

// Accepts a string only if all of it is one int. "12x" stops after 2 of 3 characters and is
// refused, though `out` is already 12 by then, so callers must test the result first. Empty,
// non-numeric and overflowing text makes stoi throw, which also ends as false.
bool parse_int(const std::string& s, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// The services are made once, not per start, so what `today` and `service` set before `app` is
// still there when the app comes up.
ShellHost::ShellHost(PlayWorld& world, ShellHostOptions options)
    : world_(world), options_(std::move(options)), services_(std::make_unique<platform::ScriptedServices>(*world.scheduler)) {}

// The stores must be closed before their folders go. The error code keeps remove_all from throwing
// out of a destructor. A folder named by the script is not in the list and stays on disk.
ShellHost::~ShellHost() {
    stop();
    std::error_code ec;
    for (const auto& f : temp_folders_) std::filesystem::remove_all(f, ec);
}

// Users go before what they use: the main clip was given raw pointers to the level source and the
// store, and the level services point to the opener. With nothing running this does no harm, so
// start() calls it every time.
void ShellHost::stop() {
    if (main_) {
        main_->remove_from_parent();
        main_.reset();
    }
    levels_.reset();
    engine_services_.reset();
    store_opener_.reset();
    store_.reset();
    // The services live on after this, so their memory must let go of the store before the store
    // is destroyed.
    services_->memory.attach(nullptr);
    services_store_.reset();
}

// Returns "" or the reason. The old app ends first, so starting again on the same folder finds its
// stores closed. If no temporary folder can be made, no app is left running.
std::string ShellHost::start(const std::filesystem::path& folder) {
    stop();
    if (folder.empty()) {
        // mkdtemp writes the unique name over the six X's in place, hence a string of our own and
        // not a constant.
        std::string tmpl = (std::filesystem::temp_directory_path() / "escape-app-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return "cannot make a temporary data folder";
        folder_ = tmpl;
        temp_folders_.push_back(folder_);
    } else {
        folder_ = folder;
    }
    shell::MainConfig cfg;
    cfg.stage = world_.stage;
    cfg.scheduler = world_.scheduler;
    cfg.sound = world_.sound;
    cfg.services = services_->services();
    // The shipped settings only: a script must not depend on the user's own file.
    cfg.settings = shell::load_settings(options_.data_dir / "settings.data", {});
    cfg.hints = shell::load_hint_book(options_.data_dir / "hints.data");
    // One lock for both stores, as the game takes it.
    auto lock = shell::SaveFolderLock::take(folder_);
    store_ = shell::SqliteStore::open(folder_, "room1", lock);
    cfg.store = store_.get();
    services_store_ = shell::SqliteStore::open(folder_, "services", lock);
    services_->memory.attach(services_store_.get());
    // Opener, level services, level source, main clip: each is handed a pointer or reference to an
    // earlier one.
    store_opener_ = std::make_unique<OpenerForLevels>(*services_);
    engine_services_ = std::make_unique<engine::EngineServices>(
        engine::EngineServices{*world_.scheduler, *world_.stage, *world_.sound, store_opener_.get(), cfg.settings.store_page});
    if (options_.levels) levels_ = options_.levels(*engine_services_);
    else levels_ = std::make_unique<shell::MovieFolder>(options_.data_dir / "movies", *engine_services_);
    cfg.levels = levels_.get();
    // The config is moved away here, so anything needed from it, such as the store page above, has
    // to be read before.
    main_ = shell::Main::create(std::move(cfg));
    world_.stage->add_child(main_);
    return "";
}

std::shared_ptr<ShellHost> register_shell_commands(ScriptPlayer& player, ShellHostOptions options) {
    auto host = std::make_shared<ShellHost>(player.world(), std::move(options));
    // The commands hold the host strongly and keep it alive; the world's accessors hold it weakly
    // and fall back to the earlier ones once it is gone.
    std::weak_ptr<ShellHost> weak = host;
    PlayWorld& w = player.world();
    auto prev_main = w.level_main;
    auto prev_root = w.app_root;
    // The earlier accessor answers while no app runs. With an app running its answer stands even
    // when null, as on the menus.
    w.level_main = [weak, prev_main]() -> platform::DisplayPtr {
        if (auto h = weak.lock(); h && h->main()) return h->main()->level_main();
        return prev_main ? prev_main() : nullptr;
    };
    w.app_root = [weak, prev_root]() -> platform::DisplayPtr {
        if (auto h = weak.lock(); h && h->main()) return h->main();
        return prev_root ? prev_root() : nullptr;
    };
    w.back_key = [weak] {
        if (auto h = weak.lock(); h && h->main()) h->main()->handleKeys_back();
    };
    using Args = std::vector<std::string>;
    auto need_app = [host]() -> std::string { return host->main() ? "" : "no app is running (use `app` first)"; };

    player.add_command("today", [host](ScriptPlayer&, const Args& a) -> std::string {
        int d = 0;
        if (a.size() != 1 || !parse_int(a[0], d) || d < 1 || d > 31) return "usage: today D (1-31)";
        host->services().day = d;  // the date is read when the app starts
        return "";
    });
    player.add_command("app", [host](ScriptPlayer& p, const Args& a) -> std::string {
        if (a.size() > 1) return "usage: app [DIR]";
        std::filesystem::path dir;
        // A relative folder counts from the script's own folder: `app save` in tests/a.play uses
        // tests/save. Without a current file it counts from the working directory.
        if (!a.empty()) {
            dir = a[0];
            if (dir.is_relative() && !p.current_file().empty())
                dir = std::filesystem::path(p.current_file()).parent_path() / dir;
        }
        std::string err = host->start(dir);
        if (!err.empty()) return err;
        p.world().scheduler->advance_frame();
        return "";
    });
    player.add_command("service", [host](ScriptPlayer& p, const Args& a) -> std::string {
        if (a.size() != 2) return std::string("usage: service KEY VALUE (") + platform::ScriptedServices::keys_help() + ")";
        std::string err = host->services().set(a[0], a[1]);
        if (!err.empty()) return err;
        p.world().scheduler->advance(1);
        return "";
    });
    // Gets from whatever screen the app is on to the level's first room. Success of a single tap
    // means it was made, not that it had an effect, so the screen is checked after the important
    // ones.
    player.add_command("level", [host, need_app](ScriptPlayer& p, const Args& a) -> std::string {
        int n = 0;
        if (a.size() != 1 || !parse_int(a[0], n) || n < 1 || n > 30) return "usage: level N (1-30)";
        if (auto e = need_app(); !e.empty()) return e;
        auto main = host->main();
        auto& sch = *p.world().scheduler;
        auto tap = [&p](const std::string& path) -> std::string {
            platform::DisplayPtr obj;
            if (auto e = p.wait_tappable(path, obj); !e.empty()) return e;
            auto c = obj->stage_bounds().centre();
            p.tap_at(c);
            return "";
        };
        // Close what a player would close first: dialogs and panels over the tiles.
        auto open = [&p](const std::string& path) {
            // Being in the tree is not enough: a panel that is hidden or parked outside the stage
            // counts as closed.
            auto d = p.resolve(path);
            return d && d->shown() && d->stage_bounds().intersects(p.world().stage->area());
        };
        // Closed in this order, in a single pass. The gift notice sits inside the purchase panel
        // and so comes before it.
        const std::pair<const char*, const char*> closers[] = {{"gamesClose_mc", "gamesClose_mc.no_btn"},
                                                               {"reward_coin", "reward_coin.reward_no"},
                                                               {"spinPanel", "spinPanel.close_bt"},
                                                               {"purchasepanel.giftnotget", "purchasepanel.giftnotget.close_bt"},
                                                               {"purchasepanel", "purchasepanel.close_bt"}};
        auto close_panels = [&]() -> std::string {
            for (const auto& [panel, close] : closers)
                if (open(panel))
                    if (auto e = tap(close); !e.empty()) return e;
            return "";
        };
        // Past the splash, which hands over by itself.
        for (std::int64_t waited = 0; main->screen() == "splash"; waited += sch.advance_frame())
            if (waited > 10000) return "the app stays on its splash screen (is the network notice showing?)";
        if (auto e = close_panels(); !e.empty()) return e;
        // These checks run in sequence and read the screen afresh, so a route that ends on the
        // main page is carried on by the next one.
        if (main->screen() == "game") {
            if (auto e = tap("optionbt.mc.Menu_bt"); !e.empty()) return e;
            if (auto e = tap("optionPanel.levelSelect"); !e.empty()) return e;
        }
        if (main->screen() == "mainpage")
            if (auto e = tap("play_btnm"); !e.empty()) return e;
        if (main->screen() != "level") return "could not reach the level select (on " + main->screen() + ")";
        sch.advance(1);
        sch.advance_frame();
        if (auto e = close_panels(); !e.empty()) return e;
        // Six tiles to a page, counted from 0: levels 1-6 give 0, level 7 gives 1 and level 30
        // gives 4.
        int want = (n - 1) / 6;
        // Five pages need at most four taps; the limit keeps a strip that does not move from
        // looping forever.
        for (int guard = 0; guard < 8; ++guard) {
            auto strip = p.resolve("comm1.commonlevel1");
            if (!strip) return "no level strip on the level select";
            // The strip moves left by 1000 per page. Adding a half before the cut rounds to the
            // nearest page: x = -2000 gives 2.5, so page 2.
            int page = static_cast<int>(-strip->x / 1000 + 0.5);
            if (page == want) break;
            if (auto e = tap(page < want ? "nextlevel" : "prevlevel"); !e.empty()) return e;
            // The strip must come to rest before its x is read again, or a position in mid-slide
            // would be taken for a page.
            p.wait_ms(600);
        }
        if (auto e = tap("comm1.commonlevel1.S" + std::to_string(n)); !e.empty()) return e;
        sch.advance_frame();
        if (main->screen() != "game") {
            auto tile = p.resolve("comm1.commonlevel1.S" + std::to_string(n));
            // The most specific reason wins. A locked level is blamed on its cost only when the
            // balance is below it. `levelopen` is indexed by the level number itself, not by n -
            // 1.
            std::string why = tile && tile->child("missing") ? "its movie is missing"
                              : !main->progress().levelopen[static_cast<std::size_t>(n)] &&
                                      main->progress().coinPoint < shell::level_cost(n)
                                  ? "it is locked and costs " + std::to_string(shell::level_cost(n)) +
                                        ", the balance is " + std::to_string(main->progress().coinPoint)
                                  : "the tap on its tile did not reach it";
            return "level " + std::to_string(n) + " could not be entered: " + why;
        }
        for (std::int64_t waited = 0; !main->level_main(); waited += sch.advance_frame())
            if (waited > 10000 || main->screen() != "game")
                return "level " + std::to_string(n) + " did not load (see the log)";
        if (auto e = tap("playbtn"); !e.empty()) return e;
        if (auto e = tap("nextbtn"); !e.empty()) return e;
        // Ready means both in the same frame: a label that begins with "p" and input switched on.
        // The clip is fetched anew each time, since it may be absent or replaced between frames.
        for (std::int64_t waited = 0; waited <= 10000; waited += sch.advance_frame()) {
            auto m = main->level_main();
            auto c = m ? m->as_clip() : nullptr;
            if (c && c->current_label().rfind("p", 0) == 0 && p.world().input_on()) return "";
        }
        return "level " + std::to_string(n) + " did not reach its first room";
    });
    player.add_expectation("screen", [host, need_app](ScriptPlayer&, const Args& a) -> std::string {
        if (a.size() != 1) return "usage: expect screen splash|mainpage|level|game";
        if (auto e = need_app(); !e.empty()) return e;
        std::string s = host->main()->screen();
        return s == a[0] ? "" : "expected screen " + a[0] + ", found " + s;
    });
    player.add_expectation("coins", [host, need_app](ScriptPlayer&, const Args& a) -> std::string {
        int n = 0;
        if (a.size() != 1 || !parse_int(a[0], n)) return "usage: expect coins N";
        if (auto e = need_app(); !e.empty()) return e;
        auto have = host->main()->progress().coinPoint;
        return have == n ? "" : "expected " + a[0] + " coins, found " + std::to_string(have);
    });
    player.add_expectation("saved", [host, need_app](ScriptPlayer&, const Args& a) -> std::string {
        if (a.size() != 2) return "usage: expect saved KEY VALUE";
        if (auto e = need_app(); !e.empty()) return e;
        // The comparison is by text, so a stored number 1 and a stored string "1" both match `1`,
        // while a bool needs `true` or `false`. The store exists whenever an app runs, which
        // need_app has just made sure of.
        std::string have = describe(host->store()->flushed(a[0]));
        return have == a[1] ? "" : "expected saved " + a[0] + " " + a[1] + ", found " + have;
    });
    return host;
}

}  // namespace app
