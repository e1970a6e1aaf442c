#pragma once

#include "support/PageFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

namespace corvane::test {

// A page and a fresh folder, for the file messages.
class FilesFixture : public PageFixture {
protected:
    // A path as JSON string text (the folder names need no escaping).
    std::string Quoted(const std::string& name) const { return "\"" + PathOf(name) + "\""; }

    // `path` with backslashes for slashes, as JSON string text (each one escaped).
    static std::string BackslashForm(const std::string& path) {
        std::string text;
        for (char c : path) text += c == '/' ? std::string("\\\\") : std::string(1, c);
        return text;
    }

    // Sets the modification time exactly, instead of waiting for the clock.
    static void SetModified(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
};

}  // namespace corvane::test
