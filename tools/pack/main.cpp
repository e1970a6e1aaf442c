// corvane-pack: makes a packaged application from a folder of web files.

#include "ArchiveBuilder.h"
#include "DebPackage.h"
#include "Options.h"
#include "PackageCheck.h"
#include "PackageWriter.h"
#include "ProjectScaffold.h"

#include "package/Manifest.h"
#include "package/PayloadReader.h"
#include "package/WebResourceArchive.h"
#include "services/update/PackageVerifier.h"
#include "services/update/UpdateFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace corvane;

namespace {

// corvane-host is installed beside corvane-pack.
fs::path DefaultHost() {
    // /proc/self/exe is Linux's link to the running binary, so the result depends on neither the
    // working directory nor PATH: /usr/bin/corvane-pack gives /usr/bin/corvane-host.
    return fs::read_symlink("/proc/self/exe").parent_path() / "corvane-host";
}

// Builds the archive in memory, checks it, then writes the executable, the Debian package or both,
// as the options ask. The folder, archive and host checks come before the first write, so a
// failure in them leaves no output behind.
void Pack(const pack::TOptions& options) {
    if (!fs::is_directory(options.Dir)) {
        throw std::runtime_error(options.Dir + " is not a folder.");
    }
    // Shared, so that the reader checks the very bytes that both writers below put into their
    // packages.
    auto archive = std::make_shared<const std::string>(pack::BuildArchive(options.Dir));
    // Check with the host's own reader so that the package starts as checked.
    const auto reader = package::TWebResourceArchive::Open(archive);
    if (!reader) {
        throw std::runtime_error("The archive built from " + options.Dir + " cannot be read back.");
    }
    pack::CheckPackage(*reader, options.Dir);

    const fs::path host = options.Host.empty() ? DefaultHost() : fs::path(options.Host);
    if (!fs::exists(host)) {
        throw std::runtime_error("Host executable " + host.string() + " not found; name it with --host PATH.");
    }
    if (!options.Out.empty()) {
        pack::WriteExecutable(options.Out, pack::BuildPackage(pack::ReadFile(host), *archive));
    }
    if (!options.Deb.empty()) {
        // A missing manifest entry is parsed as empty text, and a manifest that yields no value is
        // replaced by an empty object, so this step itself never stops the build.
        const auto manifest = package::ParseManifestText(reader->Read(package::ManifestEntryName).value_or(""));
        pack::WriteDebPackage(options.Dir, manifest.value_or(json::Value::MakeObject()), host, *archive, options.Deb);
    }
}

void List(const std::string& file) {
    auto payload = package::ReadPayloadFromFile(file);
    if (!payload) {
        throw std::runtime_error(file + " holds no web-resource payload.");
    }
    // The payload is moved, not copied, into the shared string; `payload` must not be used after
    // this.
    const auto archive = package::TWebResourceArchive::Open(std::make_shared<const std::string>(std::move(*payload)));
    if (!archive) {
        throw std::runtime_error("The payload of " + file + " is not a readable ZIP archive.");
    }
    for (const auto& name : archive->EntryNames()) {
        std::cout << name << '\n';
    }
}

void KeyGen(const std::string& name) {
    const services::TKeyPair keys = services::GenerateEd25519KeyPair();
    // Both files are new: an existing key is never overwritten.
    const mode_t previous = ::umask(077);
    try {
        // With mask 077 the group and others get no access to the secret key: a requested mode of
        // 0666 comes out as 0600. The mask belongs to the whole process, so it is put back on both
        // the failing and the normal path, and the public key is written under the caller's own
        // mask.
        services::WriteNewFile(name + ".key", keys.SecretKey + "\n");
    } catch (...) {
        ::umask(previous);
        throw;
    }
    ::umask(previous);
    services::WriteNewFile(name + ".pub", keys.PublicKey + "\n");
    std::cout << "\"UpdatePublicKey\": \"" << keys.PublicKey << "\"\n";
}

void Sign(const std::string& keyFile, const std::string& file) {
    // Signed before the old signature is removed, so an exception here leaves that one in place.
    const std::string signature = services::SignEd25519(pack::ReadFile(file), pack::ReadFile(keyFile));
    const std::string path = file + ".sig";
    std::error_code ignored;
    // WriteNewFile does not replace a file, so an earlier signature has to go first. A missing one
    // is no error, and if removal fails the write below meets the remaining file.
    fs::remove(path, ignored);
    services::WriteNewFile(path, signature + "\n");
}

}  // namespace

// Runs one command per call and turns its exceptions into a message on stderr and exit status 1.
int main(int argc, char** argv) {
    try {
        const pack::TOptions options = pack::ParseArguments(argc, argv);
        switch (options.Command) {
        case pack::TCommand::Help:
            std::cout << pack::Usage;
            break;
        case pack::TCommand::List:
            List(options.File);
            break;
        case pack::TCommand::Pack:
            Pack(options);
            break;
        case pack::TCommand::KeyGen:
            KeyGen(options.Key);
            break;
        case pack::TCommand::Sign:
            Sign(options.Key, options.File);
            break;
        case pack::TCommand::Init:
            pack::ScaffoldProject(options.Dir, options.Name, options.Force, pack::PageLibraryDir());
            std::cout << "Made a new application in " << options.Dir << "; run it with: corvane-dev " << options.Dir
                      << '\n';
            break;
        }
        return 0;
    } catch (const pack::TUsageError& error) {
        // This handler stands before the general one because the first match wins; only usage
        // errors repeat the usage text.
        std::cerr << "corvane-pack: " << error.what() << "\n\n" << pack::Usage;
    } catch (const std::exception& error) {
        std::cerr << "corvane-pack: " << error.what() << '\n';
    }
    return 1;
}
