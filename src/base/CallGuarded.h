#pragma once

#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>

namespace corvane::base {

// Runs `action` where an exception must go no further: a C callback (GLib,
// GTK, WebKit) or the dispatch of one message. A failure is reported on stderr
// as "corvane: WHERE failed: WHY" and ends there.
template <typename F>
void CallGuarded(std::string_view where, F&& action) noexcept {
    const int length = static_cast<int>(where.size());
    try {
        std::forward<F>(action)();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvane: %.*s failed: %s\n", length, where.data(), error.what());
    } catch (...) {
        std::fprintf(stderr, "corvane: %.*s failed\n", length, where.data());
    }
}

}  // namespace corvane::base
