#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace corvane::base {

// An "On..." event: holds at most one handler, and raising it while none is
// set does nothing, so no caller has to check first.
template <typename... Args>
class TEvent {
public:
    TEvent() = default;
    // Implicit, so that a lambda (or nullptr, for none) is assigned as it is.
    template <typename F>
        requires(!std::same_as<std::remove_cvref_t<F>, TEvent> &&
                 std::constructible_from<std::function<void(Args...)>, F>)
    TEvent(F&& handler) : FHandler(std::forward<F>(handler)) {}

    void operator()(Args... args) const {
        if (FHandler) FHandler(std::forward<Args>(args)...);
    }

private:
    std::function<void(Args...)> FHandler;
};

}  // namespace corvane::base
