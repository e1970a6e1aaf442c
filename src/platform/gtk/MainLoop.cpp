/*
 * Lists each nested loop while it runs, so that one call can quit them all and keep later ones
 * from starting.
 */
#include "platform/gtk/MainLoop.h"

#include <algorithm>
#include <vector>

namespace corvane::platform::gtk {

namespace {
// Main thread only.
struct TNestedLoops {
    std::vector<GMainLoop*> Running;
    bool Ending = false;
};

TNestedLoops& Loops() {
    static TNestedLoops loops;
    return loops;
}
}  // namespace

void RunNestedLoop(GMainLoop* loop) {
    auto& loops = Loops();
    if (loops.Ending) return;
    loops.Running.push_back(loop);
    g_main_loop_run(loop);
    std::erase(loops.Running, loop);
}

void EndNestedLoops() {
    auto& loops = Loops();
    loops.Ending = true;
    // Quitting only marks a loop; RunNestedLoop takes it off the list once its run returns, so the
    // list does not change here.
    std::ranges::for_each(loops.Running, g_main_loop_quit);
}

void AllowNestedLoops() { Loops().Ending = false; }

}  // namespace corvane::platform::gtk
