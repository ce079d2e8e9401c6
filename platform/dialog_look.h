#pragma once
// The one look the game's dialogs and buttons share: the shell's panels, a
// level's own screens and the stand-ins for the phone's system dialogs.
//
// - A dialog is a plain container holding, first, a dark veil over the whole
//   stage ("dim", input passes through it as before) and then its card
//   ("card": a cream face with a dark rim); what the dialog says is added
//   after them. The veil belongs to the dialog, so it shows, hides and moves
//   with it.
// - A button is raised: its own look is the darker underside (so the shade
//   the renderer lays over a held control follows its outline), over it the
//   face ("face"), a lighter band along the face's top ("band") and last its
//   words or picture ("label"). The button alone takes input.
#include <cstdint>
#include <string>

#include "platform/display_object.h"

namespace platform::dialog_look {

inline constexpr std::uint32_t kCard = 0xF7EEDA;      // cream paper
inline constexpr std::uint32_t kCardRim = 0x4A3526;   // dark wood
inline constexpr std::uint32_t kTitleInk = 0x6B3A12;  // a card's title
inline constexpr std::uint32_t kInk = 0x2B2118;       // a card's text
inline constexpr std::uint32_t kNumberInk = 0x9A5B00; // coins and counts on a card
inline constexpr double kDimAlpha = 0.55;
// The underside shows this much below a button's face (stage units).
inline constexpr double kRaise = 4;

// A colour made lighter (towards white) or darker (towards black) by `k` (0..1).
std::uint32_t lighter(std::uint32_t rgb, double k);
std::uint32_t darker(std::uint32_t rgb, double k);

// Gives `d` (a fresh container, placed by its parent) the veil and the card:
// the card fills `card` (in d's units, also d's own_rect), the veil the stage
// rectangle `stage` given in d's units (d placed where it shows).
void make_dialog(DisplayObject& d, const Rect& card, const Rect& stage);
// The two parts on their own, for a dialog that builds its children itself.
DisplayPtr make_veil(const Rect& stage);
DisplayPtr make_card(const Rect& card);

// Makes `b` a raised button of the look `face` (its shape, fill, caption,
// symbol, glyph) over b's own_rect. Ellipses and arrows keep their shape.
void make_raised(DisplayObject& b, const Look& face);

}  // namespace platform::dialog_look
