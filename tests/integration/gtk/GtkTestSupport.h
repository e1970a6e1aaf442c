#pragma once

#include <functional>

namespace corvane::test {

// Makes a fresh GTK application the process's platform; false without a display.
bool StartGtkApplication();

// Runs the main loop until `done` holds. The bound only keeps a broken build
// from hanging the run; it measures nothing.
bool SpinUntil(const std::function<bool()>& done);

}  // namespace corvane::test
