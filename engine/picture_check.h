#pragma once
// Pictures are SVG files we did not write (they come from art sets, and a
// data folder can be changed by hand). The game rasterises them with a
// renderer that draws plain shapes and gradients only, so a picture is
// checked before it is drawn: one that would draw wrongly or reach outside
// itself is refused rather than shown half drawn.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Far larger than any picture of the sets we use (the largest is about 22 KB).
constexpr std::size_t kMaxPictureBytes = 64 * 1024;
// Deeper than any real picture nests groups.
constexpr int kMaxPictureDepth = 32;
// A picture's own width and height (it is drawn at the size the game asks).
constexpr int kMaxPictureSide = 4096;

// True when `svg` is a picture the renderer draws as written: at most
// kMaxPictureBytes, well-formed XML with one <svg> root that has a viewBox
// at least one unit wide and high (and a width and height, when given, of 1
// to kMaxPictureSide pixels), only the elements
// svg, g, path, circle, ellipse, rect, line, polyline, polygon, defs,
// linearGradient, radialGradient and stop, no links (href), no url() but a
// local "#id", no script handlers, no document type, no '<' or '>' in a
// value, comment or text (the renderer would read it as a tag) and no '&'
// (it does not decode character references). Otherwise false,
// with the reason in *why when given.
bool check_picture(std::string_view svg, std::string* why);

}  // namespace engine
