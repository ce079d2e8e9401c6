// A stand-in for the box board of a box item view, registered for the tests'
// fixtures: frame 1 shows the placed members of boxmc and goes to "end" when
// all are placed; frame 5 ("end") sets seen1.
#include "engine/kind.h"

namespace {

void build_test_board(engine::KindBuild& b) {
    engine::LevelContext* cx = &b.level;
    b.tmpl.frames = 5;
    b.tmpl.labels[5] = "end";
    b.tmpl.add_script(1, [cx](platform::Clip& c) {
        c.stop();
        auto box = c.child("boxmc");
        int n = 0;
        for (int k = 1; k <= 2; ++k) {
            std::string m = "circle" + std::to_string(k);
            bool on = cx->var.get(m + "_hitted");
            n += on;
            if (box && box->child(m)) box->child(m)->visible = on;
        }
        if (n == 2) c.goto_and_stop("end");
    });
    b.tmpl.add_script(5, [cx](platform::Clip& c) {
        c.stop();
        cx->var.set("seen1");
    });
}

const bool registered = [] {
    engine::KindRegistry::instance().add("TestBoard", build_test_board);
    return true;
}();

}  // namespace
