// StagedTarget: a room's door1 that takes a fixed sequence of drops, one per
// stage. The level's drop rules do the accepting (they test this clip's current
// frame or label); the clip only stops at each waiting position and, when the
// stage there is already done, walks on to the next one, so a rebuilt target
// comes to rest at its first unfinished stage. It never switches input.
//
// data:
//   form: labels            # labels | frames
//   first_label: false      # labels form: frame 1 carries "a1" (stage 1's run then starts at "a2")
//   stages:                 # in the order they must be done
//     - {item: chisel}                          # flag <item>_hitted; stage 1 waits at frame 1, runs from 2
//     - {item: hammer, waits: 10, runs_from: 11}
//     - {flag: coin3_hitted, waits: 23, runs_from: 24}   # a stage that takes any of a set
//     - {flag: coin4_hitted, waits: 30, runs_from: 30}   # its rule plays from the waiting label itself
//   final: 49               # frame of the final position
//   final_label: a5         # labels form default: "a" + (2S + 1); frames form: "end"
//   ending: {offer: icon4}  # or none
//
// Labels form: stage k >= 2 waits at the frame labelled "a" + (2k - 1) and its
// run starts at the frame labelled "a" + 2k. Frames form: stage k waits at
// frame k and runs from frame k + 1 (waits/runs_from are implied).
// Every run must play forward onto the next waiting frame without passing
// another waiting frame, so: waiting frames rise strictly, each run start lies
// after its own waiting frame and at or before the next one (or, labels form,
// on the waiting frame itself: that stage shows no animation and goes on to
// the next position), and no other frame carries a waiting label.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/kind.h"
#include "engine/reward_run.h"

namespace engine {
namespace {

struct Stage {
    std::string flag;
    int waits = 1;
    int runs_from = 2;
};

void put_label(KindBuild& b, const DataNode& where, int frame, const std::string& label) {
    auto& labels = b.tmpl.labels;
    auto it = labels.find(frame);
    if (it != labels.end() && it->second != label)
        where.fail("frame " + std::to_string(frame) + " is already labelled \"" + it->second + "\", the stage needs \"" +
                   label + "\"");
    for (const auto& [f, l] : labels)
        if (l == label && f != frame)
            where.fail("label \"" + label + "\" already stands on frame " + std::to_string(f));
    labels[frame] = label;
}

void build_staged_target(KindBuild& b) {
    const DataNode& d = b.data;
    d.only_keys({"form", "first_label", "stages", "final", "final_label", "ending"});
    const std::string form = d.str_or("form", "labels");
    if (form != "labels" && form != "frames") d["form"].fail("form must be labels or frames");
    const bool labels_form = form == "labels";
    const bool first_label = d.boolean_or("first_label", false);
    if (first_label && !labels_form) d["first_label"].fail("only the labels form labels frame 1");

    auto stage_nodes = d.need("stages").list();
    if (stage_nodes.size() < 2 || stage_nodes.size() > 6) d["stages"].fail("a staged target has 2 to 6 stages");
    const int count = static_cast<int>(stage_nodes.size());

    std::vector<Stage> stages;
    for (int k = 1; k <= count; ++k) {
        const DataNode& s = stage_nodes[k - 1];
        s.only_keys({"item", "flag", "waits", "runs_from"});
        Stage st;
        if (s.has("item") == s.has("flag")) s.fail("a stage names either its item or its flag");
        st.flag = s.has("item") ? b.flag(s["item"], s.str("item") + "_hitted") : b.flag(s["flag"], s.str("flag"));
        if (!labels_form) {
            st.waits = k;
            st.runs_from = k + 1;
            if ((s.has("waits") && s.integer("waits") != k) || (s.has("runs_from") && s.integer("runs_from") != k + 1))
                s.fail("in the frames form stage " + std::to_string(k) + " waits at frame " + std::to_string(k) +
                       " and runs from frame " + std::to_string(k + 1));
        } else if (k == 1) {
            if (s.has("waits") && s.integer("waits") != 1) s["waits"].fail("stage 1 waits at frame 1");
            st.waits = 1;
            st.runs_from = s.integer_or("runs_from", 2);
        } else {
            st.waits = s.integer("waits");
            st.runs_from = s.integer("runs_from");
        }
        stages.push_back(st);
    }

    const DataNode final_node = d.need("final");
    const int final_frame = final_node.as_int();
    std::string final_label = labels_form ? "a" + std::to_string(2 * count + 1) : "end";
    if (d.has("final_label")) {
        final_label = d.str("final_label");
        if (final_label != "end" && final_label != "a" + std::to_string(2 * count + 1))
            d["final_label"].fail("the final position is labelled \"end\" or \"a" + std::to_string(2 * count + 1) + "\"");
    }

    // The runs must play onto the next waiting frame, in order.
    for (int k = 0; k < count; ++k) {
        const int next = k + 1 < count ? stages[k + 1].waits : final_frame;
        const DataNode& where = stage_nodes[k];
        if (next <= stages[k].waits)
            where.fail("waiting frames must rise: stage " + std::to_string(k + 1) + " waits at " +
                       std::to_string(stages[k].waits) + ", the next position is frame " + std::to_string(next));
        // A run may also start on its own waiting frame: its rule plays from
        // the waiting label itself, and the stage shows no animation.
        const bool own_label = labels_form && k > 0 && stages[k].runs_from == stages[k].waits;
        if (!own_label && (stages[k].runs_from <= stages[k].waits || stages[k].runs_from > next))
            where.fail("stage " + std::to_string(k + 1) + "'s run must start after frame " +
                       std::to_string(stages[k].waits) + " and at or before frame " + std::to_string(next));
    }
    if (b.tmpl.frames < final_frame) b.tmpl.frames = final_frame;

    if (labels_form) {
        if (first_label) {
            put_label(b, d["first_label"], 1, "a1");
            put_label(b, stage_nodes[0], stages[0].runs_from, "a2");
        }
        for (int k = 2; k <= count; ++k) {
            put_label(b, stage_nodes[k - 1], stages[k - 1].waits, "a" + std::to_string(2 * k - 1));
            if (stages[k - 1].runs_from != stages[k - 1].waits)
                put_label(b, stage_nodes[k - 1], stages[k - 1].runs_from, "a" + std::to_string(2 * k));
        }
    }
    put_label(b, final_node, final_frame, final_label);

    // No frame inside a run may carry a waiting label, or a drop would be
    // accepted while the animation plays.
    std::set<std::string> waiting_labels;
    for (int k = 1; k <= count; ++k)
        if (labels_form && (k > 1 || first_label)) waiting_labels.insert("a" + std::to_string(2 * k - 1));
    for (const auto& [frame, label] : b.tmpl.labels) {
        if (!waiting_labels.count(label)) continue;
        bool is_wait = false;
        for (const auto& st : stages) is_wait = is_wait || st.waits == frame;
        if (!is_wait) d.fail("frame " + std::to_string(frame) + " carries the waiting label \"" + label + "\" inside a run");
    }

    Ending ending;
    if (d.has("ending")) ending = read_ending(b, d["ending"]);
    if (!ending.to_hub.empty() || ending.level_end || !ending.flag.empty())
        d["ending"].fail("a staged target ends with an offer or none");
    if (!ending.offer.empty()) b.require_part(ending.offer, final_frame);

    LevelContext* ctx = &b.level;
    for (int k = 0; k < count; ++k) {
        const std::string flag = stages[k].flag;
        const int next = k + 1 < count ? stages[k + 1].waits : final_frame;
        b.tmpl.add_script(stages[k].waits, [ctx, flag, next](platform::Clip& clip) {
            clip.stop();
            if (ctx->var.get(flag)) clip.goto_and_stop(next);
        });
    }
    // A rule that plays from the stage's own waiting label finds the clip
    // already there, and a go-to to the current frame runs no script: the
    // clip plays on, and its first step carries it to the next position.
    for (int k = 0; k < count; ++k) {
        if (stages[k].runs_from != stages[k].waits) continue;
        const std::string flag = stages[k].flag;
        const int next = k + 1 < count ? stages[k + 1].waits : final_frame;
        const int after = stages[k].waits + 1;
        if (after >= next) continue;  // the next position is the very next frame and stops by itself
        b.tmpl.add_script(after, [ctx, flag, next](platform::Clip& clip) {
            if (ctx->var.get(flag)) clip.goto_and_stop(next);
        });
    }
    b.tmpl.add_script(final_frame, [ctx, ending](platform::Clip& clip) {
        clip.stop();
        perform_ending(clip, ending, *ctx);
    });
}

}  // namespace

ESCAPE_KIND_FILE(staged_target) {
    registry.add("StagedTarget", build_staged_target);
}

}  // namespace engine
