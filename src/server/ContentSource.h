#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace corvane::server {

// What the archive route sends for one file.
struct TBody {
    std::string Bytes;
    std::string ContentType;  // "; charset=utf-8" included for text files
};

// The answer for a file's bytes: the content type by the name's extension,
// text files re-encoded as the route sends them.
TBody MakeBody(std::string_view name, std::string bytes);

// The files the archive route serves: a packed application's archive, or the
// folder of one in development.
class IContentSource {
public:
    virtual ~IContentSource() = default;

    // The answer for the file `name` (the request's path without its leading
    // "/"), or null when there is no such file. Safe from any thread; the body
    // stays valid while the handle, or the source, lives.
    virtual std::shared_ptr<const TBody> Find(std::string_view name) const = 0;
};

}  // namespace corvane::server
