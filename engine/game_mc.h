#pragma once
// The main clip "gameMc" of a level movie: title, instructions, set-up, the
// room views, the inventory bar, drag and drop under the level's drop rules,
// clock, pause, mute, the walkthrough panel and the game over.
//
// Frame map: 1 "start", 7 "inst", 13 "init", 16 + N "pN" (N 1..36),
// 67 "gover", 73 "end" (completion, reached by the game-over screen's
// continue button). Every move goes to a labelled frame and stops there.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_ops.h"
#include "engine/level_context.h"
#include "engine/level_data.h"
#include "platform/clip.h"

namespace engine {

class StoreOpener;

class GameMc : public platform::Clip, public GameOps {
public:
    static constexpr int kFrameStart = 1;
    static constexpr int kFrameInst = 7;
    static constexpr int kFrameInit = 13;
    static constexpr int kFrameGover = 67;
    static constexpr int kFrameEnd = 73;
    static constexpr std::int64_t kLevelEndDelayMs = 1500;
    // The bar: the strip's origin inside invMc at offset 0, and slot geometry.
    static constexpr double kStripX = 65;
    static constexpr double kStripY = 40;
    static constexpr double kSlot0 = 75;
    static constexpr double kSlotPitch = 100;

    GameMc(const LevelData& data, LevelContext& ctx, StoreOpener* opener, std::string store_address);
    ~GameMc() override;

    // --- GameOps: what small clips call ---
    void add_list_fun(const platform::DisplayPtr& item) override;
    void mouse_disable_fun() override;
    void mouse_enable_fun() override;
    void remove_inv_item(const std::string& name) override;
    void gover_fun() override;
    void arm_level_end() override;
    void goto_hub(const std::string& label) override;
    void hide_arrow(const std::string& arrow_name) override;
    void slide_walk_out() override;
    void playSound(const std::string& name) override;

    // --- inventory, for the engine and tests ---
    void inv_fun(const platform::DisplayPtr& item);
    void re_arrange_fun(const platform::DisplayPtr& item);
    // Items in picking order (oldest first), without the placeholder.
    const std::vector<platform::DisplayPtr>& inventory() const { return inv_; }
    platform::Clip* strip() const;
    double strip_target() const { return strip_vx_; }
    // The slot position (vx, vy) of an item in the strip.
    platform::Point slot_of(const platform::DisplayObject* item) const;
    // The bar is at rest: no slot glides, no gap waiting to close, the strip at
    // its offset, and no item in flight to it or held out of it.
    bool bar_settled() const;

    // --- state, for tests and the script player ---
    int timeCount() const { return time_count_; }
    int soundStatus() const { return sound_status_; }
    bool gameEnd() const { return game_end_; }
    bool held() const { return draged_; }
    bool input_on() const { return mouse_enabled && mouse_children; }
    int game_number() const { return game_number_; }
    const LevelData& data() const { return data_; }
    Var& var() { return ctx_.var; }

    // The handlers, reachable for the engine's own tests.
    void goto_right_fun();
    void goto_left_fun();
    void goto_back_fun();
    void close_fun();
    void reles_fun();
    // The stage's release handler drops a held item; it listens only while
    // one is held, so other taps' releases run no handler.
    void listen_for_drop();
    void stop_listening_for_drop();

private:
    void build_timeline();
    void build_title_children();
    void build_inst_children();
    void build_play_children();
    void build_gover_children();
    void build_room_spans();

    void startBgFun();
    void instBgFun();
    void goverBgFun();
    void setup_frame();
    void Main();
    void Init();
    void room_script(int frame);

    void taken_fun(const platform::DisplayPtr& item);
    void inv_fun1(const platform::DisplayPtr& item);
    void re_arrange_fun2();
    void eve_fun();
    void press_fun(const platform::DisplayPtr& item, platform::Point pointer);
    void leave_fun();
    void return_to_strip(const platform::DisplayPtr& item);
    bool open_item_view(const platform::DisplayPtr& item);
    bool apply_drop_rules(const platform::DisplayPtr& item);
    void removeAllFun();
    void timer_fun();
    void pause_fun();
    void mute_fun();
    void start_music();
    void walkFunc();
    void wire_walk_panel();
    void update_strip_mask();
    void update_strip_mask(platform::Clip& strip);
    void goto_view(const std::string& label);

    platform::DisplayPtr find(const std::string& name) const { return child(name); }
    platform::Clip* find_clip(const std::string& name) const;

    // The bar's strip, looked up again only when some child list changed.
    mutable std::weak_ptr<platform::DisplayObject> strip_found_;
    mutable std::uint64_t strip_generation_ = 0;

    const LevelData& data_;
    LevelContext& ctx_;
    StoreOpener* opener_;
    std::string store_address_;

    // engine fields
    int time_count_ = 0;
    int sound_status_ = 1;
    platform::TimerId timer_int_ = 0;
    double speed_ = 0;
    bool moved_ = false;
    bool draged_ = false;
    std::string drop_key_;  // the stage release listener's key, unique to this game
    platform::DisplayPtr temp_mc_, cur_mc_, zom_mc_;
    bool game_end_ = false;
    bool in_play_ = false;  // between set-up and game over
    int game_number_ = 0;   // counts set-ups; tags level-end delays
    std::vector<platform::DisplayPtr> inv_;  // invArr without its placeholder
    // A room whose clips are read when it is first built, as its spans find them.
    struct PendingRoom {
        const LevelData* data;
        const Room* room;
        const std::vector<std::shared_ptr<ClipTemplate>>* list = nullptr;
    };
    std::vector<PendingRoom> pending_rooms_;  // sized once, so the spans may point into it
    std::map<const platform::DisplayObject*, platform::Point> slots_;
    double strip_vx_ = 0;
    int gaps_closing_ = 0;  // re-arrangements whose strip step is still pending
    // walkthrough thumb drag
    double y_offset_ = 0;
};

}  // namespace engine
