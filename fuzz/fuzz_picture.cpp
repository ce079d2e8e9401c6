// Fuzzes the picture check and, for what it accepts, the rasteriser the game
// hands accepted pictures to: any text is refused with a reason or drawn.
#include <SDL2/SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/picture_check.h"
#include "fuzz/picture_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view svg(reinterpret_cast<const char*>(data), size);
    std::string problem = fuzz::probe_picture_text(svg);
    if (!problem.empty()) {
        std::fprintf(stderr, "picture probe: %s\n", problem.c_str());
        __builtin_trap();
    }
    if (engine::check_picture(svg, nullptr)) {
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 64, 64)) SDL_FreeSurface(s);
        SDL_RWclose(rw);
    }
    return 0;
}
