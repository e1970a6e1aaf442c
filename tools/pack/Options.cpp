#include "Options.h"

namespace corvane::pack {

const std::string_view Usage =
    "Usage: corvane-pack DIR -o OUT [--host PATH]\n"
    "       corvane-pack --list FILE\n"
    "       corvane-pack --help\n"
    "\n"
    "Packs the web application in DIR into OUT: a copy of the host executable\n"
    "followed by the folder as a ZIP payload. DIR must hold\n"
    "Zyl.Web.Corvane.Resource.json naming the main window's settings file\n"
    "(\"MainForm\") and the start page (\"ProjectHTML\"). The host defaults to\n"
    "corvane-host in the folder of corvane-pack.\n"
    "\n"
    "--list FILE prints the entry names of the payload of a packaged executable.\n";

namespace {

// The value after an option, which must be there.
std::string OptionValue(int argc, const char* const* argv, int& i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
        throw TUsageError(option + " needs a value.");
    }
    return argv[++i];
}

void SetOnce(std::string& target, std::string value, const std::string& what) {
    if (!target.empty()) {
        throw TUsageError(what + " is given twice.");
    }
    if (value.empty()) {
        throw TUsageError(what + " is empty.");
    }
    target = std::move(value);
}

}  // namespace

TOptions ParseArguments(int argc, const char* const* argv) {
    TOptions options;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            return TOptions{};
        }
        if (argument == "--list") {
            list = true;
            SetOnce(options.File, OptionValue(argc, argv, i), "--list");
        } else if (argument == "-o") {
            SetOnce(options.Out, OptionValue(argc, argv, i), "-o");
        } else if (argument == "--host") {
            SetOnce(options.Host, OptionValue(argc, argv, i), "--host");
        } else if (argument.starts_with("-")) {
            throw TUsageError("Unknown option " + std::string(argument) + ".");
        } else {
            SetOnce(options.Dir, std::string(argument), "The folder");
        }
    }
    if (list) {
        if (!options.Dir.empty() || !options.Out.empty() || !options.Host.empty()) {
            throw TUsageError("--list takes no other arguments.");
        }
        options.Command = TCommand::List;
        return options;
    }
    if (options.Dir.empty()) {
        throw TUsageError("No folder given.");
    }
    if (options.Out.empty()) {
        throw TUsageError("No output file given (-o OUT).");
    }
    options.Command = TCommand::Pack;
    return options;
}

}  // namespace corvane::pack
