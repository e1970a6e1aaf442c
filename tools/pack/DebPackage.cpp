/*
 * Assembles a Debian package in a temporary folder and lets dpkg-deb pack it. WriteDebPackage
 * reads the metadata, fills a tree called root with icons, desktop entry, executable and
 * documents, and then asks the dpkg tools for dependencies and architecture. The order matters:
 * the binary must exist before its libraries are looked up, and size and checksums are taken while
 * root still lacks its DEBIAN folder. Programs are started through RunProgram, which turns a
 * failed run into an exception. The temporary folder goes away on return and on exception alike,
 * and the output file is replaced only by a finished package.
 */
#include "DebPackage.h"

#include "DebMetadata.h"
#include "IconRenderer.h"
#include "PackageWriter.h"

#include "base/AtomicFile.h"
#include "base/FileIo.h"

#include <glib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace corvane::pack {

namespace fs = std::filesystem;

namespace {

// A new folder in the temporary directory, removed with everything in it.
class TTempDir {
public:
    TTempDir() {
        // mkdtemp replaces the six X characters in place, so it needs this writable string; FPath
        // takes the name only once the folder exists.
        std::string name = (fs::temp_directory_path() / "corvane-deb-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("Cannot create a temporary folder in " + fs::temp_directory_path().string() + ".");
        }
        FPath = name;
    }
    ~TTempDir() {
        // Errors land in a variable that is not read, because an exception leaving a destructor
        // would end the program.
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    // A copy would delete the same folder a second time, perhaps while the other object still uses
    // it.
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

// Runs a program without a shell and returns its standard output; throws
// with its error output when it cannot start or fails.
std::string RunProgram(const std::vector<std::string>& arguments, const fs::path& workingDir = {}) {
    // The pointers borrow from the arguments, which must stay unchanged until the program has
    // ended. The null at the end marks where the list stops.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    g_autofree gchar* out = nullptr;
    g_autofree gchar* err = nullptr;
    gint status = 0;
    g_autoptr(GError) error = nullptr;
    // A true result means only that the program was started and waited for; whether it succeeded
    // is in status. An empty workingDir keeps the current folder.
    const bool ran = g_spawn_sync(workingDir.empty() ? nullptr : workingDir.c_str(), argv.data(), nullptr,
                                  G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status, &error);
    if (!ran) {
        throw std::runtime_error("Cannot run " + arguments.front() + ": " + error->message);
    }
    // The status is a raw wait status and not an exit code; the check fails for a non-zero exit as
    // well as for death by a signal.
    if (!g_spawn_check_wait_status(status, nullptr)) {
        std::string detail = err != nullptr ? err : "";
        while (!detail.empty() && detail.back() == '\n') detail.pop_back();
        throw std::runtime_error(arguments.front() + " failed" + (detail.empty() ? "." : ": " + detail));
    }
    return out != nullptr ? out : "";
}

// Makes missing parent folders first, so callers can name paths deep in a tree that does not exist
// yet.
void WriteFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    base::WriteWholeFile(file.string(), bytes);
}

// Gzip at the best compression with no name and no time stamp in the header,
// as Debian wants its documentation compressed.
std::string Gzip(std::string_view text) {
    z_stream stream{};
    // Window bits of 15 give the largest window, and adding 16 asks for a gzip wrapper in place of
    // the zlib one; the 9 is the memory level.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("Cannot start compressing.");
    }
    // deflateBound gives an upper limit for the compressed size, so one deflate call with Z_FINISH
    // can end the stream. The unused tail is cut off afterwards.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("Cannot compress a document.");
    }
    return out;
}

// SOURCE_DATE_EPOCH when set, so that builds can be repeated byte for byte.
std::time_t BuildTime() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // An empty value counts as unset. A value of 86400 gives the start of 2 January 1970 in UTC.
    return epoch != nullptr && *epoch != '\0' ? static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10))
                                              : std::time(nullptr);
}

// RFC 5322 in English whatever the locale.
std::string ChangelogDate(const std::tm& utc) {
    // tm_wday counts from Sunday as 0 and tm_mon from January as 0, which fixes the order of both
    // tables. Time 0 gives "Thu, 01 Jan 1970 00:00:00 +0000"; the offset is constant, so the
    // argument must be in UTC.
    static constexpr std::array<const char*, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

void AddIcons(const TDebMetadata& app, const fs::path& dir, const fs::path& root) {
    // Normalizing moves surplus ".." parts to the front: "a/../../x.png" becomes "../x.png", so
    // looking at the first part is enough. Icon must not be empty, since begin() is dereferenced;
    // WriteDebPackage calls only when it is set.
    const fs::path relative = fs::path(app.Icon).lexically_normal();
    if (relative.is_absolute() || relative.begin()->string() == "..") {
        throw std::runtime_error("The manifest's \"Icon\" names " + app.Icon + ", which is not inside " +
                                 dir.string() + ".");
    }
    const fs::path icon = dir / relative;
    if (!fs::is_regular_file(icon)) {
        throw std::runtime_error("The manifest's \"Icon\" names " + icon.string() + ", which is not a file.");
    }
    const fs::path theme = root / "usr/share/icons/hicolor";
    // Throws for anything but PNG or SVG before the first icon folder is made.
    const TIconFormat format = IconFormat(icon);
    for (int size : {48, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        fs::create_directories(theme / folder / "apps");
        WriteSquarePng(icon, size, theme / folder / "apps" / (app.Id + ".png"));
    }
    if (format == TIconFormat::Svg) {
        WriteFile(theme / "scalable/apps" / (app.Id + ".svg"), ReadFile(icon));
    }
}

// dpkg-shlibdeps reads the package's name from a debian/control file.
std::string ComputeDepends(const TDebMetadata& app, const fs::path& executable, const fs::path& scratch) {
    WriteFile(scratch / "debian/control",
              "Source: " + app.Package + "\n\nPackage: " + app.Package + "\nArchitecture: any\n");
    // With -O the tool prints its result instead of writing a file. It looks for debian/control in
    // its working folder, hence scratch; that file lies outside root and so stays out of the
    // package.
    const std::string output = RunProgram({"dpkg-shlibdeps", "-O", "-e" + executable.string()}, scratch);
    const std::string key = "shlibs:Depends=";
    const std::size_t at = output.find(key);
    if (at == std::string::npos) {
        return "";
    }
    // For "shlibs:Depends=libc6 (>= 2.34)" and a newline, at is 0, the key has 15 characters and
    // end is 30, so 30 - 0 - 15 = 15 characters are taken.
    const std::size_t end = output.find('\n', at);
    return output.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

// Folders 0755, files 0644 and the executable 0755, whatever the umask; the
// installed size in KiB counted as dpkg counts it.
std::uintmax_t NormalizeTree(const fs::path& root, const fs::path& executable) {
    std::uintmax_t kib = 0;
    fs::permissions(root, fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) {
            fs::permissions(entry.path(), fs::perms(0755));
            ++kib;
        } else {
            fs::permissions(entry.path(), fs::perms(entry.path() == executable ? 0755 : 0644));
            // Sizes round up to whole KiB: 1 and 1024 bytes count 1, 1025 bytes count 2, and an
            // empty file counts 0. Each folder below the root counts 1.
            kib += (entry.file_size() + 1023) / 1024;
        }
    }
    return kib;
}

std::string Md5Sums(const fs::path& root) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            const std::string bytes = ReadFile(entry.path());
            g_autofree gchar* sum = g_compute_checksum_for_data(
                G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
            lines.push_back(std::string(sum) + "  " + fs::relative(entry.path(), root).string() + "\n");
        }
    }
    // The sum's 32 hex digits and two spaces fill positions 0 to 33, so the comparison starts at
    // the path. Folder iteration has no fixed order, and sorting keeps repeated builds equal.
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return a.substr(34) < b.substr(34); });
    std::string sums;
    for (const std::string& line : lines) sums += line;
    return sums;
}

// dpkg-deb writes a file beside `out` that then replaces it in one step.
void BuildDeb(const fs::path& root, const fs::path& out) {
    std::string temporary;
    const int descriptor = base::CreateSiblingFile(out, temporary);
    if (descriptor < 0) {
        throw std::runtime_error("Cannot create a file beside " + out.string() + ".");
    }
    // Only the reserved name is needed, as dpkg-deb opens the path itself. Being a sibling of the
    // target keeps the later rename within one folder.
    close(descriptor);
    try {
        // The option --root-owner-group records root as the owner of the entries, so the build
        // needs no root rights.
        RunProgram({"dpkg-deb", "--root-owner-group", "-Zxz", "--build", root.string(), temporary});
        fs::permissions(temporary, fs::perms(0644));
        fs::rename(temporary, out);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

}  // namespace

void WriteDebPackage(const fs::path& dir, const json::Value& manifest, const fs::path& host,
                     std::string_view archive, const fs::path& out) {
    const std::time_t now = BuildTime();
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Resolving the path first gives a real folder name even when dir is ".".
    const std::string folderName = fs::weakly_canonical(dir).filename().string();
    const TDebMetadata app = ReadDebMetadata(manifest, folderName, MaintainerFromEnvironment(), utc.tm_year + 1900);

    const TTempDir scratch;
    const fs::path root = scratch.Path() / "root";
    if (!app.Icon.empty()) {
        AddIcons(app, dir, root);
    }
    WriteFile(root / "usr/share/applications" / (app.Id + ".desktop"), DesktopEntry(app));
    const fs::path binary = root / "usr/bin" / app.Package;
    fs::create_directories(binary.parent_path());
    // Installed programs carry no debugging symbols; a payload behind the
    // host, if any, goes with them and the new one follows.
    const fs::path stripped = scratch.Path() / "host";
    RunProgram({"strip", "--strip-unneeded", "-o", stripped.string(), host.string()});
    WriteExecutable(binary, BuildPackage(ReadFile(stripped), archive));
    const fs::path doc = root / "usr/share/doc" / app.Package;
    WriteFile(doc / "copyright", CopyrightFile(app));
    // Debian keeps the plain name for native packages; others use the second name, which leaves
    // changelog.gz to the upstream changelog.
    WriteFile(doc / (IsNativeVersion(app.Version) ? "changelog.gz" : "changelog.Debian.gz"),
              Gzip(Changelog(app, ChangelogDate(utc))));

    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    WriteFile(root / "usr/share/man/man1" / (app.Package + ".1.gz"), Gzip(ManPage(app, day)));

    const std::string depends = ComputeDepends(app, binary, scratch.Path());
    std::string architecture = RunProgram({"dpkg", "--print-architecture"});
    // For "amd64" and a newline the last kept index is 4, so erasing starts at 5. Output of blanks
    // alone gives npos, and npos + 1 wraps to 0, which clears it.
    architecture.erase(architecture.find_last_not_of(" \n") + 1);
    // Runs before DEBIAN exists, so the control files are neither counted in the installed size
    // nor listed in md5sums.
    const std::uintmax_t installedKiB = NormalizeTree(root, binary);

    const std::string md5sums = Md5Sums(root);
    WriteFile(root / "DEBIAN/control", ControlFile(app, architecture, depends, installedKiB));
    WriteFile(root / "DEBIAN/md5sums", md5sums);
    // The empty second argument matches no entry, so the files here become 0644. The size is
    // dropped because this folder is not installed as such.
    NormalizeTree(root / "DEBIAN", {});
    BuildDeb(root, out);
}

}  // namespace corvane::pack
