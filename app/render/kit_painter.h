#pragma once
// Pictures composed in code with cairo, in the flat style of the item art:
// no outlines, rounded shapes, one base tone per surface, a lighter band on
// top edges and a darker tone for sides and undersides. A piece is named in a
// look as "kit/<piece>" (platform/kit_pieces.h lists them) and takes its body
// colour from look.fill and its accent (knobs, handles, straps, pointers) from
// look.line. Parts whose material does not change with the object (a window's
// sky, a fire, a blackboard's wooden frame, a notice's pins) keep their own.
//
// Suggested fills (the shared materials; an object keeps its material in
// every view):
//   light wood 0xD9A066   mid wood 0xA8693C   dark wood 0x6E4529
//   steel      0x8E9AA6   dark steel 0x56616C  brass 0xD6A23A
//   paper      0xF2E8CF   cloth (red) 0x9C3D48 cork 0xC3935C
//   slate      0x34433C   stone 0xB7AFA3       red metal 0xC8423A
// and for accents (look.line): brass 0xE0B24A, iron 0x3A3D42.
//
// The pieces, by use:
// - furniture and room objects, meant to fill a hotspot's box:
//     wood: wardrobe, cupboard, cabinet (glazed), chest_of_drawers, drawer (one
//       front), desk, table, shelf (wall shelf), bookcase, chest (domed trunk),
//       crate, barrel, workbench, easel, coat_stand, bench, case_clock, door
//       (panelled), door_open, arched_door, chest_open, ball_rack, tool_rack (pegboard), tray
//     steel: safe, safe_open, wall_safe, wall_safe_open, strongbox, locker, fuse_box, toolbox_closed (red
//       metal), stove (iron)
//     other: window (frame colour; light sky), fireplace (stone or brick),
//       notice_board (cork), blackboard (slate), poster (paper), pedestal
//       (stone), rug (cloth, lying on the floor), tapestry (cloth on a rod),
//       curtain (cloth, drawn), cushion (cloth), lantern (iron or brass; its glass lit), lantern_out (the same, burnt out),
//       iron (a flat iron: body iron, its grip in the accent, wood),
//       arrow (lying level: shaft in wood, head in the accent, iron)
//   The shelf throws its own shadow on the wall: give it no stand.
// - puzzle parts for close-ups. The game draws glyphs and captions over the
//   box's centre, so each leaves a flat face there in exactly look.fill (the
//   level picks the ink against that colour):
//     dial (a drum seen through a window), dial_knob, switch_off / switch_on
//     (a toggle, lever down and unlit / up and lit), lamp_off / lamp_on, keycap,
//     button, lever_up / lever_down (knob in fill), tile, peg, plaque, note,
//     panel_steel, panel_wood, panel_brass, padlock_panel (plate in fill,
//     padlock in line)
//   and recesses cut into a surface of look.fill: socket (square), slot_round,
//     peg_hole, ring_slot.
// - hand tools the art set lacks, leaning like its tools: shovel, chisel
//   (blade in fill, steel; handle of mid wood).
#include <string_view>

#include <cairo.h>

#include "platform/look.h"

namespace app {

// Paints kit piece `piece` (the part of look.art after "kit/") filling the box (0,0,w,h) of cr, in device
// pixels; px is pixels per stage unit (for line widths, radii). Body colour look.fill, accent look.line.
// Returns false (drawing nothing) for an unknown piece.
bool paint_kit(cairo_t* cr, std::string_view piece, double w, double h, double px, const platform::Look& look);

// A room's backdrop (look.shape == Shape::backdrop): wall in look.fill, lighter at the top centre, darker
// corners (strength look.light); below look.floor_y (stage units; <0: no floor) a darker floor look.floor
// with a little perspective/boards, and a skirting band in look.skirting at the line.
void paint_backdrop(cairo_t* cr, double w, double h, double px, const platform::Look& look);

// The soft shadow under a standing object (an ellipse at the box's bottom) or behind a wall object
// (offset 6-8 stage px down-right, of the content box) — drawn before the picture, inside the box.
// The content box is in device pixels, in the same space as (0,0,w,h).
void paint_stand_shadow(cairo_t* cr, double w, double h, double px, platform::Stand stand, double content_x,
                        double content_y, double content_w, double content_h);

}  // namespace app
