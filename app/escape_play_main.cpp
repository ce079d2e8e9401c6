// escape-play SCRIPT...: runs scripts against the game on the virtual clock;
// exits 0 only if every expectation held.
#include <cstdio>
#include <string>

#include "app/core/headless_host.h"
#ifdef ESCAPE_HAVE_RENDER
#include "app/render/shot_command.h"
#endif

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: escape-play SCRIPT...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        app::HeadlessHost host;
#ifdef ESCAPE_HAVE_RENDER
        app::register_shot_command(host.player());
#endif
        if (auto f = host.player().run_file(argv[i])) {
            std::fprintf(stderr, "FAIL %s\n", f->describe().c_str());
            ++failed;
        } else {
            std::printf("ok %s\n", argv[i]);
        }
    }
    return failed ? 1 : 0;
}
