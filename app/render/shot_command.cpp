/*
 * Draws a stage into a PNG file, through a throwaway renderer or one kept for a script; both share
 * a helper returning "" or the reason for failure.
 */
#include "app/render/shot_command.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/render/renderer.h"

namespace app {
namespace {

std::string save_with(Renderer& r, const platform::Stage& stage, const std::string& path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // "a.png" has no parent, so nothing is made. Errors land in ec instead of throwing; a missing
    // folder then surfaces when save_png fails.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    r.draw(stage);
    if (!r.save_png(path)) return "cannot write the screenshot " + path;
    return "";
}

}  // namespace

std::string save_stage_png(const platform::Stage& stage, const std::string& path) {
    Renderer r;
    return save_with(r, stage, path);
}

void register_shot_command(ScriptPlayer& player) {
    // One renderer for the script, so its pictures are painted once.
    auto renderer = std::make_shared<Renderer>();
    // The captured shared_ptr keeps the renderer and its caches alive after this function returns.
    player.add_passive_command("shot", [renderer](ScriptPlayer& p, const std::vector<std::string>& args) -> std::string {
        if (args.size() != 1) return "usage: shot FILE.png";
        if (!p.world().stage) return "no stage to take a shot of";
        return save_with(*renderer, *p.world().stage, args[0]);
    });
}

}  // namespace app
