#pragma once
// The display tree.
//
// Contract:
// - Objects are shared-owned: a parent holds its children by shared_ptr, a child
//   knows its parent by a plain back pointer that is cleared on removal. Code that
//   may remove an object while using it (a script removing its own clip, a
//   handler whose clip leaves during dispatch) holds a shared_ptr for the call;
//   dispatch and timeline code do so themselves.
// - Children draw and take input in display order: index 0 is at the back.
// - Transform is position plus scale; `own_rect` is what the object itself
//   draws, in local coordinates; bounds are own_rect united with the children.
// - Input: an invisible object and everything inside it takes no input; alpha 0
//   still does. `mouse_enabled` false: the object is never a target itself but
//   its children may be. `mouse_children` false: nothing inside is a target,
//   the object stands in for them. A mask clips drawing and input.
// - Adding an object that already has a parent removes it from there first.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/look.h"

namespace platform {

class Clip;
class TextField;
class Stage;

struct GlowFilter {
    std::uint32_t colour = 0xFFFFFF;
    double alpha = 1;
    double blur_x = 6;
    double blur_y = 6;
    double strength = 2;
    int quality = 1;
    bool inner = false;
    friend bool operator==(const GlowFilter&, const GlowFilter&) = default;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject() = default;
    explicit DisplayObject(std::string n) : name(std::move(n)) {}
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // --- properties ---
    // Position, scale, input switches, mask and own_rect are declared at the
    // end of the class (see there).
    std::string name;
    double alpha = 1;
    std::vector<GlowFilter> filters;
    Look look;
    bool motion_blur = false;  // set while a flight tween runs; drawing may smear it

    // Width and height of the bounds in the parent's units; setting one scales.
    double width() const;
    double height() const;
    void set_width(double w);
    void set_height(double h);

    // --- tree ---
    DisplayObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    std::size_t num_children() const { return children_.size(); }
    void add_child(const std::shared_ptr<DisplayObject>& child);
    void add_child_at(const std::shared_ptr<DisplayObject>& child, std::size_t index);
    bool remove_child(const std::shared_ptr<DisplayObject>& child);
    void remove_from_parent();
    void remove_all_children();
    std::shared_ptr<DisplayObject> child(std::string_view child_name) const;  // first with that name
    std::shared_ptr<DisplayObject> child_at(std::size_t index) const;
    std::optional<std::size_t> child_index(const DisplayObject* child) const;
    void set_child_index(const std::shared_ptr<DisplayObject>& child, std::size_t index);
    bool contains(const DisplayObject* other) const;  // self or a descendant
    // Moves this object under `new_parent` (on top); when keep_screen_position
    // is set, its position is converted so it stays where it was on screen.
    void reparent(const std::shared_ptr<DisplayObject>& new_parent, bool keep_screen_position);
    // Dotted path of instance names ("door1.b3") from this object.
    std::shared_ptr<DisplayObject> find_path(std::string_view dotted) const;

    DisplayObject* root();
    Stage* stage();  // null when not on the display
    bool on_stage() { return stage() != nullptr; }
    std::shared_ptr<DisplayObject> self() { return shared_from_this(); }

    // --- geometry ---
    Point local_to_global(Point p) const;
    Point global_to_local(Point p) const;
    Point local_to_parent(Point p) const { return {x + p.x * scale_x, y + p.y * scale_y}; }
    Rect local_bounds() const;           // own_rect united with children, in local units (visible ones)
    Rect bounds_in_parent() const;       // local_bounds in the parent's coordinates
    Rect stage_bounds() const;           // local_bounds on the stage
    bool shown() const;                  // it and every ancestor visible
    bool takes_input() const;            // shown, and no ancestor switches input off for it
    bool hit_test_object(const DisplayObject& other) const;  // stage bounds overlap
    bool hit_test_point(Point stage_point) const;            // point inside stage bounds

    // --- listeners ---
    bool add_listener(EventType type, const std::string& key, Handler handler, Scope* scope = nullptr);
    bool remove_listener(EventType type, const std::string& key);
    // Removes the listener under `key` when `scope` ends (if this object
    // still lives then; one not shared-owned is taken to outlive the scope).
    void remove_listener_on_end(Scope& scope, EventType type, const std::string& key);
    bool has_listener(EventType type, const std::string& key) const { return listeners_.has(type, key); }
    bool has_listeners(EventType type) const { return listeners_.has_any(type); }
    void remove_all_listeners() { listeners_.clear(); }
    void dispatch(Event& e) { listeners_.dispatch(e); }

    // Casts for convenience; virtual, since the clock asks every object each frame.
    virtual Clip* as_clip() { return nullptr; }
    virtual TextField* as_text() { return nullptr; }
    // The root a display tree hangs from when it is on the display.
    virtual Stage* as_stage() { return nullptr; }
    // The same for a read-only object (the renderer asks every object each frame).
    const Clip* as_clip() const { return const_cast<DisplayObject*>(this)->as_clip(); }
    const TextField* as_text() const { return const_cast<DisplayObject*>(this)->as_text(); }

    // Bumped whenever any object's children or a clip's frame count change, so
    // the stage can keep its list of clips between frame ticks.
    static std::uint64_t tree_generation() { return tree_generation_; }
    // Clips of more than one frame in this subtree, itself included: the frame
    // tick walks only the branches that hold some.
    std::size_t ticking_clips() const { return ticking_; }
    // Bumped whenever a subtree holding such clips is added, removed or moved,
    // or a clip gains or loses its second frame: the clips a frame tick moves,
    // and their order, change only then.
    static std::uint64_t ticking_generation() { return ticking_generation_; }

protected:
    // Called after the object was added under a parent.
    virtual void on_added();
    static void note_tree_changed() { ++tree_generation_; }

private:
    friend class Clip;
    const std::shared_ptr<DisplayObject>* find_child(std::string_view child_name) const;
    // Clears the links of a child just taken out of children_ (and ends its drag).
    static void unlink_removed(const std::shared_ptr<DisplayObject>& child, Stage* st);
    // add_child_at for a child with no parent that the caller holds for the call.
    void insert_new_child(const std::shared_ptr<DisplayObject>& child, std::size_t index);
    // Counts `n` ticking clips into (or out of) `from` and everything above it.
    static void carry_ticking(DisplayObject* from, std::size_t n, bool in);
    const Clip* span_owner_ = nullptr;  // the clip whose frame span built this child
    std::size_t span_index_ = 0;
    ListenerTable listeners_;
    static inline std::uint64_t tree_generation_ = 0;
    static inline std::uint64_t ticking_generation_ = 0;

public:
    // What hit tests and tree walks read of every object they pass sits
    // together here, last, next to a clip's own playhead: a walk touches few
    // cache lines per object.
    std::optional<Rect> mask;  // local coordinates
    double x = 0;
    double y = 0;
    double scale_x = 1;
    double scale_y = 1;
    bool visible = true;
    bool mouse_enabled = true;
    bool mouse_children = true;
    bool hand_cursor = false;
    Rect own_rect;  // local coordinates

private:
    DisplayObject* parent_ = nullptr;
    std::vector<std::shared_ptr<DisplayObject>> children_;
    std::size_t ticking_ = 0;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;

// A text field: a box that draws its text.
class TextField : public DisplayObject {
public:
    TextField() = default;
    explicit TextField(std::string n) : DisplayObject(std::move(n)) {}
    TextField* as_text() override { return this; }
    std::string text;
    double font_size = 16;
    std::uint32_t colour = 0x000000;
    enum class Align { left, centre, right } align = Align::left;
    bool bold = false;
};

}  // namespace platform
