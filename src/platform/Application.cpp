/*
 * Owns the process-wide application object, which SetApplication must install before the first
 * call of Application().
 */
#include "platform/Application.h"

#include <stdexcept>

namespace corvane::platform {

namespace {
std::unique_ptr<IApplication>& Current() {
    static std::unique_ptr<IApplication> current;
    return current;
}
}  // namespace

IApplication& Application() {
    auto& current = Current();
    if (!current) throw std::logic_error("No platform application has been set.");
    return *current;
}

// Replacing destroys the former application, so references to it dangle.
void SetApplication(std::unique_ptr<IApplication> application) { Current() = std::move(application); }

}  // namespace corvane::platform
