/*
 * Implements the desktop's date, address opener and reachability check. HttpReachability runs each
 * request on a worker thread through std::async, while a scheduler timer polls the future, so the
 * check's fields and the status handler are touched only from the scheduler's callback. The worker
 * shares just the stop flag with the rest, and the destructor raises it to cut requests short.
 */
#include "shell/desktop_services.h"

#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <ctime>
#include <future>
#include <mutex>
#include <vector>

#include "platform/log.h"

extern char** environ;

namespace shell {

int SystemDate::day_of_month() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mday;
}

std::int64_t wall_clock_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

void DesktopOpener::open(const std::string& url) {
    // The size is tested first, and neither refusal writes the address itself to the log.
    if (url.size() > platform::kMaxWebAddressBytes) {
        platform::log_warn("opener: refused an address of " + std::to_string(url.size()) + " bytes; an address is at most " +
                           std::to_string(platform::kMaxWebAddressBytes) + " bytes");
        return;
    }
    if (!platform::is_web_address(url)) {
        platform::log_warn("opener: refused an address that is not http or https");
        return;
    }
    // Children are reaped by the system: we never wait for the browser.
    static std::once_flag reap;
    // This setting covers the whole process: a waitpid elsewhere in the program could no longer
    // collect a child's exit status.
    std::call_once(reap, [] { signal(SIGCHLD, SIG_IGN); });
    std::vector<char*> argv{const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number instead of setting errno. What the
    // opener does after it has started is not seen here.
    int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) platform::log_warn("opener: cannot start " + program_ + " (error " + std::to_string(rc) + ")");
}

namespace {

struct HttpCheck : platform::ReachabilityCheck {
    bool avail = false;
    bool known = false;
    bool available() const override { return avail; }
    bool determined() const override { return known; }
};

// This one is in seconds, the others in milliseconds. An answer taken at 10000 ms leads to the
// next request at about 40000 if the address was up, or 15000 if not.
constexpr long kTimeoutS = 5;
constexpr std::int64_t kPollMs = 250;
constexpr std::int64_t kRecheckMs = 30000;
// Offline, the player waits on the notice: ask again sooner.
constexpr std::int64_t kRecheckOfflineMs = 5000;

}  // namespace

HttpReachability::HttpReachability(platform::Scheduler& scheduler) : scheduler_(scheduler) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpReachability::~HttpReachability() {
    // The future of a std::async task blocks in its destructor until the task ends. The flag must
    // therefore be raised before the timers holding such futures are ended, or quitting could wait
    // for the full timeout.
    stopping_->store(true);
    scope_.end();
}

namespace {
// A nonzero result makes libcurl abort the transfer, so probe() returns false.
int give_up_when_stopping(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return stop && static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}
}  // namespace

bool HttpReachability::probe(const std::string& url, long timeout_s, const std::atomic<bool>* stop) {
    CURL* c = curl_easy_init();
    if (!c) return false;
    if (stop) {
        // libcurl calls the progress function only when NOPROGRESS is switched off.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, give_up_when_stopping);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
    }
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout_s);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout_s);
    // Keeps libcurl from using signals for its timeouts, which is needed because this runs on
    // worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    CURLcode rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
    // Any completed HTTP exchange counts, even a 404 or 500, since libcurl does not treat those as
    // errors unless asked to.
    return rc == CURLE_OK;
}

std::shared_ptr<platform::ReachabilityCheck> HttpReachability::start(const std::string& url, StatusHandler on_status) {
    auto check = std::make_shared<HttpCheck>();
    // The timer holds the check only weakly, so the caller keeps polling going by holding the
    // returned pointer.
    std::weak_ptr<HttpCheck> weak = check;
    // One request at a time per check, polled from the game's thread.
    auto pending = std::make_shared<std::future<bool>>();
    auto next_at = std::make_shared<std::int64_t>(0);
    platform::Scheduler* sch = &scheduler_;
    // The id is known only after interval() returns, so the callback reads it through this shared
    // slot in order to cancel itself.
    auto timer = std::make_shared<platform::TimerId>(0);
    // A shared copy keeps the flag alive for a request that is still running.
    auto stop = stopping_;
    *timer = scheduler_.interval(
        kPollMs,
        [weak, pending, next_at, sch, url, on_status, timer, stop] {
            auto c = weak.lock();
            if (!c) {
                // Nobody holds the check any more: stop polling (a request in flight finishes alone).
                if (!pending->valid()) sch->cancel(*timer);
                else if (pending->wait_for(std::chrono::seconds(0)) == std::future_status::ready) sch->cancel(*timer);
                return;
            }
            if (pending->valid()) {
                if (pending->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
                // get() also empties the future, so a later poll finds it invalid and may start
                // the next request.
                bool up = pending->get();
                // The first answer counts as a change even when it is "down", which equals the
                // initial avail. The fields are set before on_status runs, so the handler sees the
                // new state.
                bool changed = !c->known || up != c->avail;
                c->known = true;
                c->avail = up;
                if (changed && on_status) on_status();
                *next_at = sch->now_ms() + (up ? kRecheckMs : kRecheckOfflineMs);
                return;
            }
            if (sch->now_ms() < *next_at) return;
            *pending = std::async(std::launch::async, [url, stop] { return probe(url, kTimeoutS, stop.get()); });
        },
        &scope_);
    return check;
}

}  // namespace shell
