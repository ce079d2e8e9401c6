#pragma once
// The app as it runs on this machine: `Main` with the real date, opener,
// reachability check and SQLite store, the visible stand-ins for the phone's
// advertising, consent, rating, play-services and tracking services, and the
// level movies of the data folder. The window's main builds one and forwards
// the back key and focus changes to it.
//
// Where saved progress lives, first that applies: the --data-dir option
// (`save_folder` here), the settings' `save_folder`, $XDG_DATA_HOME/escape,
// ~/.local/share/escape.
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"

namespace shell {

class Main;

struct DesktopAppOptions {
    std::filesystem::path data_dir = ESCAPE_DATA_DIR;  // settings.data, hints.data, movies/
    std::filesystem::path save_folder;                  // --data-dir; empty: from the settings
    std::function<void()> on_exit;                      // the exit dialog's yes
};

class DesktopApp {
public:
    DesktopApp(platform::Stage& stage, platform::Scheduler& scheduler, platform::SoundOutput& sound,
               DesktopAppOptions options);
    ~DesktopApp();

    Main& main();
    void back_key();
    void deactivated();
    void activated();
    const std::filesystem::path& save_folder() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace shell
