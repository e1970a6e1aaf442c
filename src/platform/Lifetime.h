#pragma once

#include <memory>

namespace corvane::platform {

// A weak handle for callbacks that may outlive their target (timers, queued
// work, evaluation completions). The owner holds a TLifetime member; callbacks
// capture Token() and do nothing once it has expired.
class TLifetime {
public:
    using TToken = std::weak_ptr<const TLifetime*>;

    TLifetime() : FAlive(std::make_shared<const TLifetime*>(this)) {}
    TLifetime(const TLifetime&) = delete;
    TLifetime& operator=(const TLifetime&) = delete;

    TToken Token() const { return FAlive; }

private:
    std::shared_ptr<const TLifetime*> FAlive;
};

}  // namespace corvane::platform
