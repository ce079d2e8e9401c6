/*
 * Gives rating events readable names and checks by its text alone whether an address may be
 * opened.
 */
#include "platform/services.h"

#include <algorithm>

namespace platform {

const char* rating_event_name(RatingEvent e) {
    switch (e) {
        case RatingEvent::displayed: return "dialog displayed";
        case RatingEvent::cancelled: return "dialog cancelled";
        case RatingEvent::rate: return "rate chosen";
        case RatingEvent::later: return "later chosen";
        case RatingEvent::decline: return "decline chosen";
        case RatingEvent::app_id_retrieved: return "application identifier retrieved";
        case RatingEvent::app_id_error: return "application identifier error";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

bool is_web_address(const std::string& url) {
    std::string rest;
    if (url.rfind("https://", 0) == 0) rest = url.substr(8);
    else if (url.rfind("http://", 0) == 0) rest = url.substr(7);
    else return false;
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
    // Taken as unsigned, bytes from 0x80 up pass instead of comparing as negative.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

}  // namespace platform
