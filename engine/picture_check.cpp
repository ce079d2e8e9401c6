#include "engine/picture_check.h"

#include <cmath>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml2.h>

namespace engine {
namespace {

constexpr std::array<std::string_view, 10> kDrawn = {"svg",  "g",    "path",     "circle",  "ellipse",
                                                     "rect", "line", "polyline", "polygon", "defs"};

// Elements the renderer skips, named so the reason says what the picture lost.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kNotDrawn = {{
    // The flat pictures need no gradients, and the renderer was found to read
    // past its colour tables on a damaged one.
    {"linearGradient", "gradients are not drawn"},
    {"radialGradient", "gradients are not drawn"},
    {"stop", "gradients are not drawn"},
    {"clipPath", "clipping paths are not drawn"},
    {"use", "copies of other parts are not drawn"},
    {"mask", "masks are not drawn"},
    {"filter", "filters are not drawn"},
    {"text", "text is not drawn"},
    {"tspan", "text is not drawn"},
    {"textPath", "text is not drawn"},
    {"image", "embedded images are not drawn"},
    {"foreignObject", "foreign content is not drawn"},
    {"style", "style sheets are not read"},
    {"script", "scripts are not run"},
    {"pattern", "patterns are not drawn"},
}};

bool refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':';
}

// Every url(...) in an attribute (in any letter case) must be a local "#id":
// anything else would load from outside the picture.
bool local_urls_only(std::string_view value, std::string* why) {
    std::string lower(value);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 4)) {
        std::size_t k = at + 4;
        while (k < value.size() && value[k] == ' ') ++k;
        const bool local = k < value.size() && value[k] == '#';
        const std::size_t name_start = ++k;
        while (k < value.size() && name_char(value[k])) ++k;
        const bool named = k > name_start;
        while (k < value.size() && value[k] == ' ') ++k;
        if (!local || !named || k >= value.size() || value[k] != ')')
            return refuse(why, "a reference to outside the picture: '" + std::string(value.substr(at, 40)) + "'");
    }
    return true;
}

// The renderer splits the text at every '<' and '>' without reading quotes,
// comments or character data, so one of those inside any of them would make
// it see other elements than the check saw.
constexpr const char* kAngleReason =
    "a '<' or '>' inside a value, comment or text (the renderer reads it as a tag)";
bool has_angle(std::string_view text) { return text.find_first_of("<>") != std::string_view::npos; }

// Comments, text and declarations are skipped but for that; anything else
// (a document type) is refused.
bool check_other(const tinyxml2::XMLNode& n, std::string* why) {
    if (n.ToUnknown()) return refuse(why, "a document type or other declaration the renderer does not read");
    if ((n.ToComment() || n.ToText() || n.ToDeclaration()) && n.Value() && has_angle(n.Value()))
        return refuse(why, kAngleReason);
    return true;
}

// A plain decimal number ("32", "-0.5"), read as the renderer reads it; no
// exponents, units or other spellings a reader might take differently.
bool plain_number(std::string_view s, std::size_t& at, double& out) {
    const std::size_t start = at;
    if (at < s.size() && s[at] == '-') ++at;
    const std::size_t digits = at;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
    if (at == digits || at - digits > 6) return false;
    if (at < s.size() && s[at] == '.') {
        const std::size_t frac = ++at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
        if (at == frac || at - frac > 9) return false;
    }
    return std::from_chars(s.data() + start, s.data() + at, out).ec == std::errc();
}

// A transform list ("translate(4 2) rotate(-45 16 16)") as the renderer
// reads it: each function with exactly its count of numbers, and the whole a
// transform that can be undone. A matrix with a number missing or one that
// flattens the picture sends the renderer's gradients off their tables.
bool check_transform(std::string_view t, std::string* reason) {
    double m[6] = {1, 0, 0, 1, 0, 0};
    std::size_t at = 0;
    auto skip = [&] {
        while (at < t.size() && (t[at] == ' ' || t[at] == ',' || t[at] == '\t' || t[at] == '\n' || t[at] == '\r')) ++at;
    };
    skip();
    if (at == t.size()) return true;
    while (at < t.size()) {
        std::size_t open = t.find('(', at);
        if (open == std::string_view::npos) { *reason = "a transform without its numbers"; return false; }
        std::string_view fn = t.substr(at, open - at);
        while (!fn.empty() && fn.back() == ' ') fn.remove_suffix(1);
        std::size_t close = t.find(')', open);
        if (close == std::string_view::npos) { *reason = "a transform left open"; return false; }
        std::vector<double> a;
        std::size_t k = open + 1;
        while (k < close) {
            while (k < close && (t[k] == ' ' || t[k] == ',' || t[k] == '\t' || t[k] == '\n' || t[k] == '\r')) ++k;
            if (k >= close) break;
            double v = 0;
            auto r = std::from_chars(t.data() + k, t.data() + close, v);
            if (r.ec != std::errc() || !std::isfinite(v)) { *reason = "a transform's number is not a number"; return false; }
            a.push_back(v);
            k = static_cast<std::size_t>(r.ptr - t.data());
            if (k < close && t[k] != ' ' && t[k] != ',' && t[k] != '\t' && t[k] != '\n' && t[k] != '\r' && t[k] != '-' && t[k] != '.') {
                *reason = "a transform's numbers run into other text"; return false;
            }
        }
        double f[6] = {1, 0, 0, 1, 0, 0};
        const std::size_t n = a.size();
        const double rad = 3.14159265358979323846 / 180;
        if (fn == "matrix" && n == 6) std::copy(a.begin(), a.end(), f);
        else if (fn == "translate" && (n == 1 || n == 2)) f[4] = a[0], f[5] = n == 2 ? a[1] : 0;
        else if (fn == "scale" && (n == 1 || n == 2)) f[0] = a[0], f[3] = n == 2 ? a[1] : a[0];
        else if (fn == "rotate" && (n == 1 || n == 3)) {
            const double c = std::cos(a[0] * rad), s = std::sin(a[0] * rad);
            const double cx = n == 3 ? a[1] : 0, cy = n == 3 ? a[2] : 0;
            f[0] = c, f[1] = s, f[2] = -s, f[3] = c;
            f[4] = cx - c * cx + s * cy, f[5] = cy - s * cx - c * cy;
        } else if (fn == "skewX" && n == 1) f[2] = std::tan(a[0] * rad);
        else if (fn == "skewY" && n == 1) f[1] = std::tan(a[0] * rad);
        else { *reason = "'" + std::string(fn.substr(0, 20)) + "' with " + std::to_string(n) + " numbers is not a transform the renderer reads"; return false; }
        const double r0 = m[0] * f[0] + m[2] * f[1], r1 = m[1] * f[0] + m[3] * f[1];
        const double r2 = m[0] * f[2] + m[2] * f[3], r3 = m[1] * f[2] + m[3] * f[3];
        const double r4 = m[0] * f[4] + m[2] * f[5] + m[4], r5 = m[1] * f[4] + m[3] * f[5] + m[5];
        m[0] = r0, m[1] = r1, m[2] = r2, m[3] = r3, m[4] = r4, m[5] = r5;
        at = close + 1;
        skip();
    }
    const double det = m[0] * m[3] - m[1] * m[2];
    for (double v : m)
        if (!std::isfinite(v) || std::fabs(v) > 1e6) { *reason = "a transform out of all proportion"; return false; }
    if (std::fabs(det) < 1e-6) { *reason = "a transform that flattens what it draws"; return false; }
    return true;
}

// The picture's own size: a viewBox of four numbers and, when given, a width
// and height, each at least one unit. The renderer sizes its image from
// these, and one without a size is not drawn (its reader even loses memory
// on it).
bool check_size(const tinyxml2::XMLElement& svg, std::string* why) {
    const char* box = svg.Attribute("viewBox");
    if (!box) return refuse(why, "<svg> has no viewBox");
    const std::string_view b = box;
    double v[4];
    std::size_t at = 0;
    const std::string not_numbers = "<svg viewBox>: not four plain numbers: '" + std::string(b.substr(0, 40)) + "'";
    // Spaces or one comma between the numbers, nothing before them.
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            const std::size_t gap = at;
            while (at < b.size() && b[at] == ' ') ++at;
            if (at < b.size() && b[at] == ',') ++at;
            while (at < b.size() && b[at] == ' ') ++at;
            if (at == gap) return refuse(why, not_numbers);
        }
        if (!plain_number(b, at, v[k])) return refuse(why, not_numbers);
    }
    while (at < b.size() && b[at] == ' ') ++at;
    if (at != b.size()) return refuse(why, not_numbers);
    if (v[2] < 1 || v[3] < 1) return refuse(why, "<svg viewBox>: the picture is less than one unit wide or high");
    for (const char* side : {"width", "height"}) {
        const char* given = svg.Attribute(side);
        if (!given) continue;
        std::string_view t = given;
        if (t.size() > 2 && t.substr(t.size() - 2) == "px") t.remove_suffix(2);
        double n = 0;
        at = 0;
        if (!plain_number(t, at, n) || at != t.size() || n < 1 || n > kMaxPictureSide)
            return refuse(why, "<svg " + std::string(side) + ">: not a size of 1 to " + std::to_string(kMaxPictureSide) +
                                   " pixels: '" + std::string(given).substr(0, 40) + "'");
    }
    return true;
}

bool check_element(const tinyxml2::XMLElement& e, bool root, std::string* why) {
    const std::string_view name = e.Name();
    if (std::find(kDrawn.begin(), kDrawn.end(), name) == kDrawn.end()) {
        for (const auto& [bad, reason] : kNotDrawn)
            if (bad == name) return refuse(why, "<" + std::string(name) + ">: " + std::string(reason));
        return refuse(why, "<" + std::string(name) + ">: unknown element");
    }
    if (name == "svg" && !root) return refuse(why, "<svg> inside the picture: nested pictures are not drawn");
    if (name != "svg" && root) return refuse(why, "the picture's root is <" + std::string(name) + ">, not <svg>");
    for (const tinyxml2::XMLAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
        const std::string_view attr = a->Name();
        const std::string where = "<" + std::string(name) + " " + std::string(attr) + ">";
        if (attr == "href" || (attr.size() > 5 && attr.substr(attr.size() - 5) == ":href"))
            return refuse(why, where + ": a link to other content");
        if (attr.size() > 2 && (attr[0] == 'o' || attr[0] == 'O') && (attr[1] == 'n' || attr[1] == 'N'))
            return refuse(why, where + ": scripts are not run");
        if (has_angle(a->Value())) return refuse(why, where + ": " + kAngleReason);
        std::string reason;
        if (!local_urls_only(a->Value(), &reason)) return refuse(why, where + ": " + reason);
        if ((attr == "transform" || attr == "gradientTransform" || attr == "patternTransform") &&
            !check_transform(a->Value(), &reason))
            return refuse(why, where + ": " + reason);
    }
    return true;
}

}  // namespace

bool check_picture(std::string_view svg, std::string* why) {
    if (svg.size() > kMaxPictureBytes)
        return refuse(why, "picture is " + std::to_string(svg.size()) + " bytes; a picture is at most " +
                               std::to_string(kMaxPictureBytes / 1024) + " KB");
    if (svg.find('\0') != std::string_view::npos) return refuse(why, "a NUL byte in the picture");
    // The XML reader decodes "&#51;" where the renderer reads the text as it
    // stands, so with one the two would read different numbers and names.
    if (svg.find('&') != std::string_view::npos)
        return refuse(why, "a character reference ('&'), which the renderer does not decode");
    tinyxml2::XMLDocument doc;
    if (doc.Parse(svg.data(), svg.size()) != tinyxml2::XML_SUCCESS)
        return refuse(why, std::string("not well-formed XML (line ") + std::to_string(doc.ErrorLineNum()) + ": " +
                               doc.ErrorName() + ")");
    const tinyxml2::XMLElement* root = nullptr;
    for (const tinyxml2::XMLNode* n = doc.FirstChild(); n; n = n->NextSibling()) {
        if (!check_other(*n, why)) return false;
        if (const tinyxml2::XMLElement* e = n->ToElement()) {
            if (root) return refuse(why, "more than one root element");
            root = e;
        }
    }
    if (!root) return refuse(why, "no <svg> element");
    if (std::string_view(root->Name()) == "svg" && !check_size(*root, why)) return false;
    // Walked without recursion: the depth is the picture's, not ours.
    std::vector<std::pair<const tinyxml2::XMLElement*, int>> todo{{root, 0}};
    while (!todo.empty()) {
        auto [e, depth] = todo.back();
        todo.pop_back();
        if (depth > kMaxPictureDepth)
            return refuse(why, "elements nested deeper than " + std::to_string(kMaxPictureDepth));
        if (!check_element(*e, depth == 0, why)) return false;
        for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
            if (!check_other(*n, why)) return false;
            if (const tinyxml2::XMLElement* c = n->ToElement()) todo.emplace_back(c, depth + 1);
        }
    }
    // The XML reader stops at a stray end tag after the root and calls what it
    // read well formed, while the renderer reads on into whatever follows (a
    // second picture, say). So the root must be the whole text: one <svg>, and
    // after its end nothing but white space.
    const std::size_t first = svg.find("<svg");
    if (first != std::string_view::npos && svg.find("<svg", first + 1) != std::string_view::npos)
        return refuse(why, "more than one <svg> in the text");
    if (first != std::string_view::npos) {
        std::size_t end = svg.rfind("</svg>");
        if (end != std::string_view::npos) {
            end += 6;
        } else {
            const std::size_t gt = svg.find('>', first);
            end = gt == std::string_view::npos ? svg.size() : gt + 1;
        }
        if (svg.find_first_not_of(" \t\r\n", end) != std::string_view::npos)
            return refuse(why, "text after the picture's end");
    }
    if (why) why->clear();
    return true;
}

}  // namespace engine
