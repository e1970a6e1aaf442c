#pragma once

#include <string>

namespace corvane::platform {

// Hands a URI to the desktop's default handler, as one argument and never
// through a shell. Returns false when no handler could be started.
class IOpener {
public:
    virtual ~IOpener() = default;
    virtual bool OpenUri(const std::string& uri) = 0;
};

}  // namespace corvane::platform
