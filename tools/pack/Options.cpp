/*
 * Turns the command line into a TOptions value and holds the usage text. ParseArguments first
 * collects every argument without regard to order, then checks which combination was given and
 * sets the command. Options that name a command raise a flag, and packing is what remains when no
 * flag is raised. Values pass through OptionValue and SetOnce, which throw TUsageError for a
 * missing, empty or repeated one.
 */
#include "Options.h"

namespace corvane::pack {

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what makes it visible to others.
const std::string_view Usage =
    "Usage: corvane-pack DIR -o OUT [--host PATH]\n"
    "       corvane-pack DIR --deb OUT.deb [--host PATH]\n"
    "       corvane-pack --list FILE\n"
    "       corvane-pack --keygen NAME\n"
    "       corvane-pack --sign KEYFILE PACKAGE\n"
    "       corvane-pack --init DIR [--name NAME] [--force]\n"
    "       corvane-pack --help\n"
    "\n"
    "Packs the web application in DIR into OUT: a copy of the host executable\n"
    "followed by the folder as a ZIP payload. DIR must hold\n"
    "Zyl.Web.Corvane.Resource.json naming the main window's settings file\n"
    "(\"MainForm\") and the start page (\"ProjectHTML\"). The host defaults to\n"
    "corvane-host in the folder of corvane-pack.\n"
    "\n"
    "--deb OUT.deb builds a Debian package of the packed application instead (or\n"
    "as well, with -o): the executable, a desktop entry and icons from the\n"
    "manifest's \"Name\", \"Id\", \"Comment\", \"Categories\", \"Icon\" (a PNG or SVG\n"
    "file in DIR), \"Version\" and \"Maintainer\" (by default DEBFULLNAME and\n"
    "DEBEMAIL, else made from the Id). It needs dpkg-deb and dpkg-shlibdeps.\n"
    "\n"
    "--list FILE prints the entry names of the payload of a packaged executable.\n"
    "\n"
    "--keygen NAME writes an Ed25519 key pair for signing updates: NAME.key, the\n"
    "secret key (readable by you only), and NAME.pub, the public key to put into\n"
    "the manifest as \"UpdatePublicKey\".\n"
    "--sign KEYFILE PACKAGE writes PACKAGE.sig, the signature that the updater\n"
    "checks before it installs PACKAGE.\n"
    "\n"
    "--init DIR makes a new application in DIR that runs at once: try it with\n"
    "corvane-dev DIR. NAME defaults to the folder's name. A folder that is not\n"
    "empty is refused unless --force is given.\n";

namespace {

// The value after an option, which must be there.
std::string OptionValue(int argc, const char* const* argv, int& i) {
    // The index is advanced through the reference, so the caller's loop steps over the value. The
    // value is taken as it stands, even if it begins with a dash: "-o --deb" names an output
    // called "--deb".
    const std::string option = argv[i];
    if (i + 1 >= argc) {
        throw TUsageError(option + " needs a value.");
    }
    return argv[++i];
}

// An empty target means not given yet. Refusing empty values keeps that true, and the checks in
// ParseArguments rely on it when they test fields with empty().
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
    bool keyGen = false;
    bool sign = false;
    bool init = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // A fresh value has the command Help, so whatever was collected before is dropped.
            // Arguments after this one are not looked at, but an error in an earlier one has
            // already been thrown.
            return TOptions{};
        }
        if (argument == "--list") {
            list = true;
            SetOnce(options.File, OptionValue(argc, argv, i), "--list");
        } else if (argument == "--keygen") {
            keyGen = true;
            SetOnce(options.Key, OptionValue(argc, argv, i), "--keygen");
        } else if (argument == "--sign") {
            sign = true;
            SetOnce(options.Key, OptionValue(argc, argv, i), "--sign");
        } else if (argument == "--init") {
            init = true;
            // Shares its field with the plain folder argument, so "--init a b" is refused as a
            // folder given twice.
            SetOnce(options.Dir, OptionValue(argc, argv, i), "The folder");
        } else if (argument == "--name") {
            SetOnce(options.Name, OptionValue(argc, argv, i), "--name");
        } else if (argument == "--force") {
            options.Force = true;
        } else if (argument == "-o") {
            SetOnce(options.Out, OptionValue(argc, argv, i), "-o");
        } else if (argument == "--deb") {
            SetOnce(options.Deb, OptionValue(argc, argv, i), "--deb");
        } else if (argument == "--host") {
            SetOnce(options.Host, OptionValue(argc, argv, i), "--host");
        } else if (argument.starts_with("-")) {
            // A lone "-" ends up here as well, since it is not accepted as a name for standard
            // input or output.
            throw TUsageError("Unknown option " + std::string(argument) + ".");
        } else {
            // At this point a plain argument is stored as a folder whatever the command; for
            // --sign it is the package and is moved to File further down.
            SetOnce(options.Dir, std::string(argument), "The folder");
        }
    }
    // Each flag counts as 0 or 1 in the sum, so two different commands give 2 and are refused. The
    // branches below can therefore come in any order.
    if (keyGen + sign + list + init > 1) {
        throw TUsageError("--list, --keygen, --sign and --init go alone.");
    }
    if (!init && (!options.Name.empty() || options.Force)) {
        throw TUsageError("--name and --force go with --init only.");
    }
    if (init) {
        if (!options.Out.empty() || !options.Host.empty()) throw TUsageError("--init takes no -o or --host.");
        options.Command = TCommand::Init;
        return options;
    }
    if (keyGen) {
        // File needs no test here, because only --list fills it and that combination was refused
        // above.
        if (!options.Dir.empty() || !options.Out.empty() || !options.Deb.empty() || !options.Host.empty()) {
            throw TUsageError("--keygen takes no other arguments.");
        }
        options.Command = TCommand::KeyGen;
        return options;
    }
    if (sign) {
        if (options.Dir.empty()) throw TUsageError("--sign needs the package to sign.");
        if (!options.Out.empty() || !options.Deb.empty() || !options.Host.empty()) throw TUsageError("--sign takes no other options.");
        // A string that was moved from has an unspecified value, so Dir is cleared to make it
        // surely empty.
        options.File = std::move(options.Dir);
        options.Dir.clear();
        options.Command = TCommand::Sign;
        return options;
    }
    if (list) {
        if (!options.Dir.empty() || !options.Out.empty() || !options.Deb.empty() || !options.Host.empty()) {
            throw TUsageError("--list takes no other arguments.");
        }
        options.Command = TCommand::List;
        return options;
    }
    if (options.Dir.empty()) {
        throw TUsageError("No folder given.");
    }
    // Either output is enough, and both may be given in one run.
    if (options.Out.empty() && options.Deb.empty()) {
        throw TUsageError("No output file given (-o OUT or --deb OUT.deb).");
    }
    options.Command = TCommand::Pack;
    return options;
}

}  // namespace corvane::pack
