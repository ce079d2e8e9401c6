#pragma once
// A level file as the engine holds it after loading and checking: the tables
// the main clip runs on and the templates that build each view's clips.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/clip_template.h"

namespace engine {

enum class RoomType { hub, subhub, closeup, item_view, final };

struct Hotspot {
    std::string name;  // mvN or zoom1
    std::string to;    // the label it leads to
    std::shared_ptr<ClipTemplate> tmpl;
};

struct ExitDoorStart {
    std::string clip;                // fdoor1
    std::vector<std::string> when;   // flags that must all hold
    std::string from_label;          // label to play from ("" when a frame)
    int from_frame = 0;
};

struct Room {
    std::string label;
    int frame = 0;  // 16 + N
    RoomType type = RoomType::closeup;
    std::string visited;  // "" none
    std::string back;     // "" none
    std::optional<bool> left, right;
    std::vector<Hotspot> hotspots;
    std::optional<ExitDoorStart> exit_door;
    std::vector<std::shared_ptr<ClipTemplate>> clips;  // backdrop and title first, then clips, then hotspots
    // A level file the build proved reads a room's own clips when the room is
    // first built (LevelData::clips_of): `pending` of them, which go in
    // before `clips[pending_at]`.
    std::size_t pending = 0;
    std::size_t pending_at = 0;
    const ClipTemplate* find_clip(const std::string& name) const;
    // Resolves a dotted path ("door1.door2") among the room's clips and their parts.
    const ClipTemplate* find_path(const std::string& dotted) const;
};

enum class CloseKind { reshow, consume_when_taken, box, none };

struct ItemView {
    std::string item;
    std::string view;
    CloseKind close = CloseKind::reshow;
    std::string reward;
    std::set<std::string> except;
};

struct BoxView {
    std::string view;
    std::string prefix;
    int size = 0;
};

struct DropRule {
    enum class Accept { item, set, any_of };
    int line = 0;
    std::string room;
    Accept accept = Accept::item;
    std::string item;
    std::string prefix;
    int size = 0;
    std::vector<std::string> any_of;
    std::string target;  // dotted path: overlap clip
    std::string state;   // dotted path: state clip, the one played
    int when_frame = 1;
    std::string when_label;  // "" means test when_frame
    std::vector<std::string> sets;
    int play_frame = 2;
    std::string play_label;  // "" means play_frame
    std::string complete_flag;
    bool display_only = false;

    bool accepts(const std::string& name) const;
    int member(const std::string& name) const;  // set forms: member number or 0
};

struct LevelData {
    std::string file;
    int number = 0;
    std::string name;
    std::string music = "bgsnd";
    bool store_link = true;
    std::string title;
    std::string picture;  // the house on the level's tile ("fluent/<icon>"), "" for the default
    std::vector<std::string> instructions;
    std::vector<std::string> walkthrough;
    std::vector<std::string> hubs;
    std::map<std::string, Room> rooms;
    std::vector<ItemView> item_views;
    std::optional<BoxView> box;
    std::vector<DropRule> drops;

    const Room* room(const std::string& label) const;
    bool is_item_view_label(const std::string& label) const;
    // Every clip of a room in order, its put-off clips read on the first call.
    // A fault found then is logged and leaves their places empty (null).
    const std::vector<std::shared_ptr<ClipTemplate>>& clips_of(const Room& room) const;

    // Reads put-off room clips (engine/level_loader.cpp).
    struct RoomReader;
    std::shared_ptr<RoomReader> reader;
};

// Main clip frame of room label pN (17..52), or 0 for another text.
int room_frame(const std::string& label);

}  // namespace engine
