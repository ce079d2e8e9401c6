#pragma once
// Draws a stage's display tree into a software surface, with or without a
// window. What is drawn comes only from the tree: positions, scales, alpha,
// visibility, masks, glow filters, looks (per frame for clips) and text.
//
// - The output is `width` by `height` pixels; the stage is stretched to fill
//   it in both directions (exact fit), so a window of any shape shows the
//   whole design area.
// - Children are drawn in display order over their parent; alpha multiplies
//   down the tree; a mask clips the object and its children to a rectangle.
// - Pictures of looks and texts are painted once per pixel size and kept;
//   those not drawn for a while are dropped.
// - A frame is first listed (fills and picture copies, in order) and then
//   drawn; only the rows where the list differs from the previous frame's are
//   drawn again, so surface() must be left as draw() made it.
// - A glow filter draws a soft outline of the object and its children in the
//   filter's colour: outside (under the object) or inside (over it).
// - While texts are recorded, every text drawn (text fields, captions, glyphs,
//   and the captions and glyphs of a clip's other frames) is listed with the
//   size it was set at, where its letters lie and what was drawn over them.
//   Objects given to watch() have the pixels they draw followed the same way.
// - An object flagged with motion_blur leaves faint copies along the way it
//   moved since the previous frame, an approximation of a directional blur.
// - The control the pointer holds down (Stage::held_control) is drawn
//   darkened while held: the same pressed look for every button and spot.
#include <cstdint>
#include <memory>
#include <string>
#include <set>
#include <unordered_map>

#include <SDL2/SDL.h>

#include <vector>

#include "app/render/font_book.h"
#include "app/render/look_painter.h"
#include "platform/stage.h"

namespace app {

class Renderer {
public:
    static constexpr int kDesignWidth = 800;
    static constexpr int kDesignHeight = 480;
    static constexpr std::uint32_t kBackground = 0x1E2230;
    // Largest side of a painted picture in pixels (plain rectangles have no limit).
    static constexpr int kMaxPicture = 4096;
    // Opacity of the dark shade over a held control.
    static constexpr double kPressedShade = 0.3;
    // Bytes of painted pictures kept beyond those the current frame draws:
    // at 1920 x 1080 about three rooms' pictures, so that the window's peak
    // memory keeps its budget; a room left longer ago is painted again.
    static constexpr std::size_t kCacheBytes = 32u << 20;

    explicit Renderer(int width = kDesignWidth, int height = kDesignHeight);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Changes the output size (a resized window); keeps the caches.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Draws one frame of the stage into surface().
    void draw(const platform::Stage& stage);
    SDL_Surface* surface() const { return frame_; }
    // 0xRRGGBB at an output pixel, for tests.
    std::uint32_t pixel(int x, int y) const;
    // Writes the last frame as PNG; false (and a log line) on failure.
    bool save_png(const std::string& path) const;

    // One text as the last recorded frame drew it, in output pixels.
    struct DrawnText {
        std::string object;       // dotted path of the object that carries it
        std::string text;
        int pixel_size = 0;       // the size its letters were set at
        SDL_Rect ink{};           // where its letters lie, before any cutting
        SDL_Rect rect{};          // its object's box
        SDL_Rect box{};           // the room it has: that box within masks and the output
        bool broken_word = false; // a word was split for want of width
        int frame = 0;            // for a clip's frame look: that frame; else 0 (what shows)
        int letter_px = 0;        // pixels of its letter area that show (ink within its box)
        int covered_px = 0;       // of those, the ones drawn over by later objects
        std::string covered_by;   // the object that covers most of them
    };
    // With recording on, each draw() fills drawn_texts().
    void record_texts(bool on) { recording_ = on; }
    const std::vector<DrawnText>& drawn_texts() const { return texts_; }

    // One watched object as the last recorded frame drew it: the output pixels
    // it drew, and which later draws (not its own children) cover how many.
    struct DrawnPart {
        const platform::DisplayObject* object = nullptr;
        int drawn_px = 0;
        std::vector<std::pair<const platform::DisplayObject*, int>> covered_by;  // most first
    };
    // Objects whose pixels the next recorded draws follow (until watched again).
    void watch(const std::vector<const platform::DisplayObject*>& objects);
    const std::vector<DrawnPart>& drawn_parts() const { return parts_; }

private:
    struct Xf {
        double tx = 0, ty = 0, sx = 1, sy = 1;
    };
    struct Target {
        SDL_Surface* surface;
        int ox, oy;  // output position of the surface's top-left pixel
    };
    struct Picture {
        SDL_Surface* surface = nullptr;
        std::uint64_t used = 0;
        std::uint64_t serial = 0;     // names this painting for the frame list (never reused)
        std::vector<TextMark> marks;  // looks: captions and glyphs; texts: the one text
    };
    // One step of a frame: a fill (serial 0) or a copy of a picture.
    struct Op {
        SDL_Surface* pic = nullptr;  // valid only while the frame is drawn
        std::uint64_t serial = 0;
        SDL_Rect dst{};   // a fill: the pixels filled; a copy: where the picture lands
        SDL_Rect clip{};
        SDL_Rect area{};  // the pixels it may change
        std::uint32_t colour = 0;
        Uint8 alpha = 255;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        bool operator==(const Op& o) const;
    };

    void draw_object(const platform::DisplayObject& o, const Xf& parent, double alpha, SDL_Rect clip,
                     const Target& target, bool with_effects);
    void draw_self(const platform::DisplayObject& o, const Xf& xf, double alpha, const SDL_Rect& clip,
                   const Target& target);
    void draw_pressed(const platform::DisplayObject& o, const Xf& xf, const SDL_Rect& clip, const Target& target);
    void draw_glow(const platform::DisplayObject& o, const platform::GlowFilter& g, const Xf& parent,
                   const Xf& xf, double alpha, const SDL_Rect& clip, const Target& target, bool inner);
    void blit(SDL_Surface* pic, std::uint64_t serial, int x, int y, double alpha, const SDL_Rect& clip,
              const Target& target, bool owned = true);
    void fill(const SDL_Rect& dst, std::uint32_t rgb, const Target& target);
    void run(const Op& op, const SDL_Rect* rows);
    void draw_list();
    void own_pixels(SDL_Surface* pic, const SDL_Rect& dst, const SDL_Rect& clip, double alpha);
    Picture& look_picture(const platform::Look& look, int w, int h, double text_scale);
    Picture& text_picture(const platform::TextField& t, int size, int wrap, int box_h);
    void record_marks(const platform::DisplayObject& o, const std::vector<TextMark>& marks, int x, int y,
                      const SDL_Rect& rect, const SDL_Rect& box, int frame);
    void find_covers();
    void find_part_covers();
    void sweep();

    int width_;
    int height_;
    SDL_Surface* frame_ = nullptr;
    FontBook fonts_;
    std::unordered_map<std::string, Picture> pictures_;
    std::size_t cached_bytes_ = 0;
    static constexpr const char* kOpaqueMark = "opaque";
    std::string key_;  // the picture-cache key being built (reused)
    std::unordered_map<const platform::DisplayObject*, SDL_Point> last_blur_pos_;
    std::unordered_map<const platform::DisplayObject*, SDL_Point> blur_pos_;
    std::uint64_t frame_no_ = 0;
    std::uint64_t serials_ = 0;
    // This frame's list, the one frame_ shows (valid when shown_ok_), and the
    // pictures made for this frame only, freed once it is drawn.
    std::vector<Op> ops_, shown_;
    bool shown_ok_ = false;
    std::vector<SDL_Surface*> frame_only_;
    // Backdrops being painted while the frame is listed; done before it is drawn.
    std::vector<std::unique_ptr<BackdropPaint>> painting_;
    void finish_paints();
    const platform::DisplayObject* held_ = nullptr;  // this frame's held control
    std::set<std::string> oversized_logged_;

    // Recording: which draw wrote each output pixel last, and the texts seen.
    bool recording_ = false;
    bool drawing_frame_ = false;
    int layer_ = 0;
    std::vector<int> owner_;
    std::vector<const platform::DisplayObject*> layer_objects_;
    std::vector<int> text_layers_;
    std::vector<DrawnText> texts_;
    // Watched objects: index into parts_, the layers each was drawn at and the
    // pixels it owned when it drew them; -1 while an unwatched object draws.
    std::unordered_map<const platform::DisplayObject*, int> watched_;
    std::vector<std::vector<int>> watched_layers_;
    std::vector<std::vector<int>> watched_px_;
    std::vector<DrawnPart> parts_;
    int watching_ = -1;
};

}  // namespace app
