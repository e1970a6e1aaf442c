#pragma once

#include <string>

namespace corvane::platform {

// Hands a URI to the desktop's default handler, as one argument and never
// through a shell. Returns false when no handler could be started.
class IOpener {
public:
    virtual ~IOpener() = default;
    virtual bool OpenUri(const std::string& uri) = 0;
    // Opens a local file or folder (a path, not a URI) with its default
    // application, as a file URI; a relative path resolves against the
    // current directory.
    bool OpenPath(const std::string& path);
};

// "file://" and the absolute path with every byte outside the unreserved
// characters and "/" percent-encoded, so no character of the path can be
// taken for URI syntax.
std::string FileUri(const std::string& path);

}  // namespace corvane::platform
