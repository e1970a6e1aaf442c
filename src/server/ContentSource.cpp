/*
 * Builds the answer for one file: its type is looked up by extension, and text extensions also get
 * their bytes prepared and a charset appended.
 */
#include "server/ContentSource.h"

#include "server/ContentTypes.h"

#include <utility>

namespace corvane::server {

TBody MakeBody(std::string_view name, std::string bytes) {
    const std::string_view extension = ExtensionOf(name);
    TBody body{std::move(bytes), std::string(ContentTypeFor(extension))};
    if (IsTextExtension(extension)) {
        body.Bytes = TextFileBody(std::move(body.Bytes));
        body.ContentType += "; charset=utf-8";
    }
    return body;
}

}  // namespace corvane::server
