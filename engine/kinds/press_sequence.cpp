// PressSequence: a panel of keys mc<N> whose presses are recorded and, every
// `solution`-length presses, compared with the solution. A match while the
// gate holds sets the solved flag and plays the reward run.
//
//   - name: keypad
//     kind: PressSequence
//     frames: 19
//     data:
//       solution: [7, 3, 9, 4, 8, 1]   # key numbers; the attempt is this long
//       order: in_order                # or any: the same keys, each as often, in any order
//       feedback: none                 # none | frame2 (the key goes to frame 2) | step (one frame on)
//       hand: false                    # hand cursor on the keys (default true)
//       gate: [check4]                 # optional
//       solved: check3
//       run: {input_off: 2, input_on: 18, last: 19}
//       ending: {offer: sangu3}
//     parts: the keys mc0..mc9 or mc1..mcN on frame 1 (a key's number is its
//            name after "mc"), and the reward child on the last frame
//
// Attempts are consecutive blocks counted from the clip's build: a wrong key
// shows nothing until its block is complete, and the press after a block
// starts the next one. Keys keep the frame their presses gave them until the
// view is shown anew. Keys standing on the end frame stay live there.
#include <algorithm>
#include <memory>

#include "engine/game_ops.h"
#include "engine/kind.h"
#include "engine/reward_run.h"
#include "platform/log.h"

namespace engine {
namespace {

enum class Feedback { none, frame2, step };

struct SequenceData {
    std::vector<int> solution;
    bool any_order = false;
    Feedback feedback = Feedback::none;
    bool hand = true;
    bool keypad = false;  // keys from mc0: the trace also says "the same" at a solve
    std::vector<std::pair<std::string, int>> keys;  // name, number
    std::vector<std::string> gate;
    std::string solved;
    int run_from = 2;
};

// What one build of the panel holds.
struct Record {
    std::vector<int> pressed;
};

// The key number of "mc<digits>" ("mc0" is 0), or -1 for any other name.
int key_number(const std::string& name) {
    if (name.size() < 3 || name.size() > 8 || name.compare(0, 2, "mc") != 0) return -1;
    for (std::size_t i = 2; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return -1;
    return std::stoi(name.substr(2));
}

std::string joined(const std::vector<int>& v) {
    // The trace writes the placeholder entry first, as an empty text.
    std::string s;
    for (int n : v) s += "," + std::to_string(n);
    return s;
}

// Text order, as the order-free panel sorts: "10" between "1" and "2".
void sort_as_text(std::vector<int>& v) {
    std::sort(v.begin(), v.end(), [](int a, int b) { return std::to_string(a) < std::to_string(b); });
}

class PressPanel {
public:
    PressPanel(LevelContext* ctx, std::shared_ptr<const SequenceData> d) : ctx_(ctx), d_(std::move(d)) {}

    void set_up(platform::Clip& clip) const {
        clip.stop();
        auto record = std::make_shared<Record>();
        if (ctx_->var.get(d_->solved)) clip.goto_and_stop("end");
        // Wired whether or not the panel is solved: keys on the end frame stay live.
        std::weak_ptr<platform::DisplayObject> weak = clip.self();
        for (const auto& [name, number] : d_->keys) {
            auto key = clip.child(name);
            if (!key) continue;
            key->hand_cursor = d_->hand;
            PressPanel self = *this;
            const int num = number;
            key->add_listener(platform::EventType::press, "fun1", [self, record, weak, num](platform::Event& e) {
                self.fun1(weak, *record, num, e.current_target.get());
            });
        }
    }

private:
    void fun1(const std::weak_ptr<platform::DisplayObject>& weak, Record& record, int num,
              platform::DisplayObject* key) const {
        if (auto* k = key ? key->as_clip() : nullptr) {
            if (d_->feedback == Feedback::frame2) k->goto_and_stop(2);
            else if (d_->feedback == Feedback::step) k->next_frame();
        }
        platform::log_info("num==" + std::to_string(num));
        record.pressed.push_back(num);
        if (record.pressed.size() < d_->solution.size()) return;

        std::vector<int> entered = std::move(record.pressed);
        record.pressed.clear();
        std::vector<int> solution = d_->solution;
        if (d_->any_order) {
            sort_as_text(entered);
            sort_as_text(solution);
            platform::log_info("array2==" + joined(entered));
            platform::log_info("array1==" + joined(solution));
        }
        auto owner = weak.lock();
        auto* clip = owner ? owner->as_clip() : nullptr;
        if (entered == solution && gate_holds(d_->gate, ctx_->var) && clip) {
            solve(*clip, "", d_->solved, d_->run_from, *ctx_);
            if (d_->keypad) platform::log_info("the same");
        } else {
            platform::log_info("different");
        }
    }

    LevelContext* ctx_;
    std::shared_ptr<const SequenceData> d_;
};

void build_press_sequence(KindBuild& b) {
    b.data.only_keys({"solution", "order", "feedback", "hand", "gate", "solved", "run", "ending"});
    auto d = std::make_shared<SequenceData>();
    d->solution = b.data.ints("solution");
    if (d->solution.empty() || d->solution.size() > 64) b.data["solution"].fail("a solution holds 1 to 64 presses");

    const std::string order = b.data.str_or("order", "in_order");
    if (order != "in_order" && order != "any") b.data["order"].fail("order is `in_order` or `any`");
    d->any_order = order == "any";

    const std::string feedback = b.data.str_or("feedback", "none");
    if (feedback == "none") d->feedback = Feedback::none;
    else if (feedback == "frame2") d->feedback = Feedback::frame2;
    else if (feedback == "step") d->feedback = Feedback::step;
    else b.data["feedback"].fail("feedback is `none`, `frame2` or `step`");
    d->hand = b.data.boolean_or("hand", true);
    d->gate = b.flags(b.data["gate"]);
    d->solved = b.flag(b.data["solved"], b.data.str("solved"));

    for (const DataNode& p : b.node["parts"].list()) {
        const std::string name = p.str_or("name", "");
        const int number = key_number(name);
        if (number < 0 || !b.tmpl.part_on_frame(name, 1)) continue;
        for (const auto& [other, n] : d->keys)
            if (n == number) p.fail("keys " + other + " and " + name + " carry the same number");
        d->keys.emplace_back(name, number);
        if (number == 0) d->keypad = true;
        const PartTemplate* key = b.tmpl.find_part(name);
        if (d->feedback != Feedback::none && key && key->tmpl && key->tmpl->frames < 2)
            p.fail("key " + name + " needs at least 2 frames to show its press");
    }
    if (d->keys.empty()) b.node.fail("a press sequence needs keys mc<N> standing on frame 1");
    for (std::size_t i = 0; i < d->solution.size(); ++i) {
        const int n = d->solution[i];
        bool found = false;
        for (const auto& key : d->keys) found = found || key.second == n;
        if (!found) b.data["solution"].at(i).fail("no key mc" + std::to_string(n) + " for this press");
    }

    RunFrames defaults;
    RewardRun run = read_reward_run(b, defaults, true);
    d->run_from = run.frames.from;
    if (run.frames.from <= 1) b.data["run"].fail("the run must start after frame 1");
    install_reward_run(b.tmpl, run, b.level);

    PressPanel panel(&b.level, d);
    LevelContext* gate_ctx = &b.level;
    b.tmpl.add_script(1, [panel, d, gate_ctx](platform::Clip& clip) {
        panel.set_up(clip);
        watch_gate(clip, d->gate, *gate_ctx);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(press_sequence) { registry.add("PressSequence", engine::build_press_sequence); }
