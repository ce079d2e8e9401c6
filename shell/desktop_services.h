#pragma once
// The services this machine can really give: the local date, opening an
// address with the desktop's opener, and a reachability check over HTTP.
// The phone-only ones have stand-ins in platform/service_standins.h.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/scheduler.h"
#include "platform/services.h"

namespace shell {

class SystemDate : public platform::DateSource {
public:
    int day_of_month() const override;
};

// Seconds of the wall clock, for the stand-ins' remembered answers.
std::int64_t wall_clock_seconds();

// Runs `xdg-open URL` as a separate process with an argument list (never a
// shell); only http and https addresses are handed over.
class DesktopOpener : public platform::UrlOpener {
public:
    explicit DesktopOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    void open(const std::string& url) override;

private:
    std::string program_;
};

// Each check asks the address with an HTTP HEAD request (5 s timeout) on a
// worker thread, then again every 30 s (every 5 s while it gets no answer); its answers reach the game through
// the scheduler. The desktop raises no network-change events.
class HttpReachability : public platform::Reachability {
public:
    explicit HttpReachability(platform::Scheduler& scheduler);
    ~HttpReachability() override;
    std::shared_ptr<platform::ReachabilityCheck> start(const std::string& url, StatusHandler on_status) override;
    void on_network_change(std::function<void()> handler) override { change_ = std::move(handler); }

    // One request: true when the address answered at all. Gives up early
    // (false) once `stop` is set.
    static bool probe(const std::string& url, long timeout_s, const std::atomic<bool>* stop = nullptr);

private:
    platform::Scheduler& scheduler_;
    // Set when the app quits: a request in flight gives up instead of holding the exit.
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    platform::Scope scope_;
    std::function<void()> change_;
};

class CallbackLifecycle : public platform::AppLifecycle {
public:
    explicit CallbackLifecycle(std::function<void()> on_exit) : on_exit_(std::move(on_exit)) {}
    void exit_app() override {
        if (on_exit_) on_exit_();
    }

private:
    std::function<void()> on_exit_;
};

}  // namespace shell
