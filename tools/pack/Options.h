#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane::pack {

enum class TCommand { Help, List, Pack, KeyGen, Sign, Init };

struct TOptions {
    TCommand Command = TCommand::Help;
    std::string Dir;   // Pack: the folder of web files
    std::string Out;   // Pack: the packaged executable to write
    std::string Deb;   // Pack: the Debian package to write
    std::string Host;  // Pack: the host executable; empty for the default
    std::string File;  // List: the packaged executable to read; Sign: the package to sign
    std::string Key;   // KeyGen: the key files' path without extension; Sign: the secret key file
    std::string Name;  // Init: the new application's name; empty for its folder's
    bool Force = false;  // Init: write into a folder that is not empty
};

// A command line that does not fit the usage.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const std::string_view Usage;

// Throws TUsageError for a command line that does not fit the usage.
TOptions ParseArguments(int argc, const char* const* argv);

}  // namespace corvane::pack
