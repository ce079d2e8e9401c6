#pragma once
// What a small clip may ask of the level's main clip "gameMc". A clip reaches
// the main clip only through its parent chain, at the moment it asks: a clip
// that has left the display (its view was left) reaches nothing, so its late
// delays may still set flags in Var but switch no input and move no view.
#include <string>

#include "platform/display_object.h"

namespace engine {

class GameOps {
public:
    virtual ~GameOps() = default;

    // Offer an item clip standing in a view: hidden when already taken, else pickable.
    virtual void add_list_fun(const platform::DisplayPtr& item) = 0;
    // Input off / on for the whole main clip; they do not count.
    virtual void mouse_disable_fun() = 0;
    virtual void mouse_enable_fun() = 0;
    // Consume the first inventory item of that name (nothing when absent).
    virtual void remove_inv_item(const std::string& name) = 0;
    // End the level: the game-over screen with the score. Does nothing while
    // the game is already over.
    virtual void gover_fun() = 0;
    // The level end of a small clip's run, 1500 ms after its last frame. The
    // delay belongs to the game in which it was armed: one armed in an earlier
    // game (before play again) ends nothing.
    virtual void arm_level_end() = 0;
    // Send the main clip to a hub label and stop there.
    virtual void goto_hub(const std::string& label) = 0;
    // Hide "right_btn" or "left_btn".
    virtual void hide_arrow(const std::string& arrow_name) = 0;
    // Slide the walkthrough panel `walk` out.
    virtual void slide_walk_out() = 0;
    // Play an engine sound by name ("button", "click", ...).
    virtual void playSound(const std::string& name) = 0;
};

// Walks the parent chain from `clip` to the main clip; null when the chain is
// broken (the clip left the display) or holds no main clip.
GameOps* reach_main(const platform::DisplayObject& clip);

}  // namespace engine
