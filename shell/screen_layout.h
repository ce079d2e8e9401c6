#pragma once
// The look and layout of the shell's screens and panels on the 800 x 480
// stage, as display objects with their instance names. Only what shows and
// where: the behaviour is wired by `Main`.
#include <string>

#include "platform/clip.h"
#include "platform/display_object.h"
#include "shell/hint_book.h"

namespace shell::layout {

// Building blocks.
platform::DisplayPtr box(const std::string& name, double x, double y, double w, double h, std::uint32_t fill,
                         platform::Shape shape = platform::Shape::rect);
// A box whose registration point is its centre, placed at (cx, cy).
platform::DisplayPtr centred_box(const std::string& name, double cx, double cy, double w, double h,
                                 std::uint32_t fill);
std::shared_ptr<platform::TextField> text(const std::string& name, double x, double y, double w, double h,
                                          const std::string& s, double size = 18, std::uint32_t colour = 0xFFFFFF,
                                          platform::TextField::Align align = platform::TextField::Align::centre);
platform::DisplayPtr button(const std::string& name, double x, double y, double w, double h,
                            const std::string& caption, std::uint32_t fill = 0xF2B33D, double caption_size = 18);
// Adds `child` under `parent` and returns the child.
template <typename T>
std::shared_ptr<T> put(const platform::DisplayPtr& parent, std::shared_ptr<T> child) {
    parent->add_child(child);
    return child;
}

// Frame 1.
platform::ClipPtr splash();
// Main page.
platform::DisplayPtr main_background();
platform::DisplayPtr play_button();
platform::DisplayPtr more_button();
platform::DisplayPtr more_games_opener();
platform::DisplayPtr idle_button();
platform::DisplayPtr more_games_panel();
// Level select.
platform::DisplayPtr level_background();
platform::DisplayPtr level_strip_holder();  // comm1 with commonlevel1 and S1..S30
platform::DisplayPtr page_arrow(bool next);
platform::DisplayPtr coin_counter(double x, double y, double w = 150, double h = 40);  // totmc with totalcoins
platform::DisplayPtr earn_button();
platform::DisplayPtr reward_button();
// Game screen.
platform::DisplayPtr level_container();
platform::DisplayPtr loader_anim();
platform::DisplayPtr ingame_bar();
platform::DisplayPtr walkthrough_button();
// With the credits the pictures' licences ask for, in small type at its foot.
platform::DisplayPtr options_panel(const std::string& credits);
platform::ClipPtr hint_panel(const HintBook& hints);
platform::DisplayPtr confirm_box(const std::string& name, const std::string& title, const std::string& pay_caption);
// Main page and level select: a small box that says progress is not being
// kept, in two lines, at (x, y) where no control stands.
platform::DisplayPtr save_notice(double x, double y, const std::string& line1, const std::string& line2);
// Level select and game screen.
platform::DisplayPtr offers_panel();
platform::DisplayPtr spin_panel();
platform::DisplayPtr reward_dialog();
// Every screen.
platform::DisplayPtr ad_loading_panel();
platform::DisplayPtr network_notice();
platform::DisplayPtr exit_dialog();

}  // namespace shell::layout
