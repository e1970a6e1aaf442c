// corvane-dev: runs a web application from its folder, unpacked, in debug
// mode, reloading its pages whenever a file in the folder changes. The host
// beside this tool does the work.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUsage =
    "Usage: corvane-dev DIR [ARGUMENTS...]\n"
    "\n"
    "Runs the web application in DIR without packing it, with the Web Inspector\n"
    "available (right-click, Inspect Element), and reloads its pages whenever a\n"
    "file in DIR changes. ARGUMENTS go to the application's command line. Make a\n"
    "new application with corvane-pack --init DIR.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (first.empty() || first.starts_with("-")) {
        std::cerr << "corvane-dev: " << (first.empty() ? "No folder given." : "The folder comes first.") << "\n\n"
                  << kUsage;
        return 1;
    }
    std::error_code error;
    if (!fs::is_directory(first, error)) {
        std::cerr << "corvane-dev: " << first << " is not a folder.\n";
        return 1;
    }
    // corvane-host is installed beside corvane-dev.
    const std::string host = (fs::read_symlink("/proc/self/exe").parent_path() / "corvane-host").string();
    std::vector<char*> arguments{const_cast<char*>(host.c_str()), const_cast<char*>("--dev"), argv[1]};
    for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv(host.c_str(), arguments.data());
    std::cerr << "corvane-dev: cannot start " << host << ": " << std::strerror(errno) << '\n';
    return 1;
}
