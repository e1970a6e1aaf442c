/*
 * Unpacks a ZIP into a folder and moves a staged tree into its destination with the means to undo
 * it. ExtractPackage has CheckedEntries judge the whole archive before it writes anything, then
 * creates folders, links and files in archive order. TPlacement records a step for each change it
 * makes; Rollback walks these backwards when a step fails or when the object is destroyed without
 * Commit. Kept files are moved by rename, so the keep folder has to be on the destination's file
 * system.
 */
#include "services/update/SafeExtractor.h"

#include "services/update/UpdateFiles.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

namespace corvane::services {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t MaxExpansion = 100;

struct TZipCloser {
    // The archive is only read, so it is discarded rather than closed, which would write changes
    // back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The entry's path inside the folder as components; throws for one that
// would leave it.
std::vector<std::string> SafeComponents(std::string name) {
    // Backslashes count as separators from here on, so "..\x" is caught by the same test as
    // "../x".
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty() || name.front() == '/') throw TPackageError("the entry \"" + name + "\" has an absolute path");
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Running up to and including size handles the last part, and a trailing slash only adds an
    // empty part that is dropped. "a//b/./c/" gives a, b, c.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == "..") throw TPackageError("the entry \"" + name + "\" leaves the extraction folder");
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    // Reached by names such as "./", which would otherwise stand for the extraction folder itself.
    if (parts.empty()) throw TPackageError("the entry \"" + name + "\" has no name");
    return parts;
}

// Joins the first `count` parts, which must not exceed their number. Smaller counts give the
// parent paths: a, b, c with 2 is "a/b", and with 0 it is empty.
std::string Joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
    return path;
}

// A relative link target that, resolved from the link's folder, stays inside.
bool LinkStaysInside(const std::vector<std::string>& linkParts, const std::string& target) {
    if (target.empty() || target.front() == '/') return false;
    // The number of folders between the extraction folder and the link. For "lib/x" it is 1, so
    // the target "../y" goes to 0 and then 1 and is accepted, while "../../y" reaches -1 and is
    // refused.
    std::ptrdiff_t depth = static_cast<std::ptrdiff_t>(linkParts.size()) - 1;
    std::size_t start = 0;
    while (start <= target.size()) {
        const std::size_t end = std::min(target.find('/', start), target.size());
        const std::string part = target.substr(start, end - start);
        if (part == "..") {
            // Tested at every step, not at the end, because "../../a/b" would climb out and still
            // finish with a count that looks fine.
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

bool IsSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    // For Unix entries the upper 16 bits hold the file mode: 0xA1FF0000 shifts to 0xA1FF, whose
    // type bits 0xA000 mean a link. An entry whose attributes cannot be read is treated as no
    // link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

struct TEntry {
    zip_uint64_t Index;
    std::vector<std::string> Parts;
    bool Folder;
    bool Link;
    // The uncompressed size the archive declares; ReadEntry holds the data to it.
    zip_uint64_t Size;
};

std::string ReadEntry(zip_t* archive, const TEntry& entry) {
    std::unique_ptr<zip_file_t, TZipFileCloser> file(zip_fopen_index(archive, entry.Index, 0));
    if (!file) throw TPackageError("the entry \"" + Joined(entry.Parts, entry.Parts.size()) + "\" cannot be read");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0) throw TPackageError("the entry \"" + Joined(entry.Parts, entry.Parts.size()) + "\" is damaged");
        if (read == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(read));
        // Tested after each chunk, so memory use passes the declared size by at most one buffer of
        // 65536 bytes.
        if (bytes.size() > entry.Size)
            throw TPackageError("the entry \"" + Joined(entry.Parts, entry.Parts.size()) + "\" is larger than declared");
    }
    return bytes;
}

std::vector<TEntry> CheckedEntries(zip_t* archive, std::uint64_t archiveSize, const std::string& folder) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<TEntry> entries;
    // Collected over all entries before any path is tested against it, since a link may be listed
    // after the entries below it.
    std::set<std::string> links;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE))
            throw TPackageError("the archive's directory is damaged");
        const std::string name = stat.name;
        TEntry entry{index, SafeComponents(name), name.ends_with('/') || name.ends_with('\\'),
                     IsSymbolicLink(archive, index), stat.size};
        total += stat.size;
        if (entry.Link) links.insert(Joined(entry.Parts, entry.Parts.size()));
        entries.push_back(std::move(entry));
    }
    // An archive of 2,000 bytes may expand to 200,000 bytes and no further. The floor of 1 keeps
    // the limit above zero for an empty file.
    if (total > MaxExpansion * std::max<std::uint64_t>(archiveSize, 1))
        throw TPackageError("the archive expands to more than 100 times its size");
    struct statvfs space;
    // f_bavail counts the blocks open to unprivileged users. When statvfs fails, this test is
    // skipped rather than the package refused.
    if (::statvfs(folder.c_str(), &space) == 0 &&
        total > static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize)
        throw TPackageError("the archive expands to more than the free space of " + folder);
    for (const TEntry& entry : entries) {
        // Looks at proper parents only, so a link does not refuse itself. With a link "a/b", the
        // entry "a/b/c" tests "a" and then "a/b", and is refused there.
        for (std::size_t n = 1; n < entry.Parts.size(); ++n) {
            if (links.contains(Joined(entry.Parts, n)))
                throw TPackageError("the entry \"" + Joined(entry.Parts, entry.Parts.size()) +
                                    "\" lies behind a symbolic link");
        }
    }
    return entries;
}

}  // namespace

void ExtractPackage(const std::string& zipPath, const std::string& folder) {
    int error = 0;
    std::unique_ptr<zip_t, TZipCloser> archive(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) throw TPackageError("the package is not a readable ZIP archive");
    std::error_code sizeError;
    const std::uint64_t archiveSize = fs::file_size(zipPath, sizeError);
    if (sizeError) throw TPackageError("the package cannot be read");

    for (const TEntry& entry : CheckedEntries(archive.get(), archiveSize, folder)) {
        const std::string relative = Joined(entry.Parts, entry.Parts.size());
        const std::string path = folder + "/" + relative;
        std::error_code created;
        // A folder entry creates itself, a file or link only its parents. Archives need not list
        // folders, so parents are made for every entry, and existing ones are no error.
        const std::size_t parents = entry.Folder ? entry.Parts.size() : entry.Parts.size() - 1;
        fs::create_directories(folder + "/" + Joined(entry.Parts, parents), created);
        if (created) throw TPackageError("the folder of \"" + relative + "\" cannot be created: " + created.message());
        if (entry.Folder) continue;
        const std::string bytes = ReadEntry(archive.get(), entry);
        if (entry.Link) {
            // The content of a link entry is its target, so it can be judged only after reading,
            // when earlier entries are already on disk.
            if (!LinkStaysInside(entry.Parts, bytes))
                throw TPackageError("the symbolic link \"" + relative + "\" points outside the extraction folder");
            if (::symlink(bytes.c_str(), path.c_str()) != 0)
                throw TPackageError("the link \"" + relative + "\" cannot be created: " + std::strerror(errno));
        } else {
            // WriteNewFile refuses an existing path, so a second entry of the same name fails
            // instead of overwriting the first.
            WriteNewFile(path, bytes);
        }
    }
}

TPlacement::TPlacement(std::string destination, std::string keepFolder)
    : FDestination(std::move(destination)), FKeepFolder(std::move(keepFolder)) {}

TPlacement::~TPlacement() {
    // After a failed PlaceTree the step list is already empty, and this second Rollback does
    // nothing.
    if (!FCommitted) Rollback();
}

void TPlacement::PlaceTree(const std::string& stagedFolder) {
    try {
        // Listed first: the walk must not see the folder change under it.
        const fs::path root(stagedFolder);
        std::vector<fs::directory_entry> staged(fs::recursive_directory_iterator(root), {});
        for (const fs::directory_entry& entry : staged) {
            const std::string target = FDestination + "/" + fs::relative(entry.path(), root).string();
            // symlink_status looks at the entry itself, so a link in the destination is handled as
            // a link and not as whatever it points to.
            const fs::file_status existing = fs::symlink_status(target);
            if (entry.is_directory() && !entry.is_symlink()) {
                // An existing folder is shared, and no step is recorded for it, so Rollback will
                // not delete it.
                if (fs::is_directory(existing)) continue;
                if (fs::exists(existing)) throw TPackageError("\"" + target + "\" is in the way of a folder");
                fs::create_directory(target);
                FSteps.push_back({target, {}, true});
                continue;
            }
            if (fs::is_directory(existing)) throw TPackageError("\"" + target + "\" is a folder, not a file");
            TStep step{target, {}, false};
            if (fs::exists(existing)) {
                // A replaced file passes on its permission bits, so an updated
                // executable stays executable even before any restart.
                if (fs::is_regular_file(existing) && !entry.is_symlink())
                    fs::permissions(entry.path(), existing.permissions());
                // The step's index is a unique name: if two steps came before, the replaced file
                // waits as "2". Steps stay listed after a successful PlaceTree, so a later call
                // goes on counting.
                step.Kept = FKeepFolder + "/" + std::to_string(FSteps.size());
                fs::rename(target, step.Kept);
            }
            // Recorded between the two renames. If the second one fails, Rollback already knows
            // where the old file waits; if the first fails, nothing has changed and there is
            // nothing to record.
            FSteps.push_back(step);
            fs::rename(entry.path(), target);
        }
    } catch (const fs::filesystem_error& error) {
        Rollback();
        throw TPackageError(error.what());
    } catch (...) {
        Rollback();
        throw;
    }
}

void TPlacement::Rollback() noexcept {
    // Backwards, so that replaced files are put back and new files removed before the folders
    // created for them are deleted.
    for (auto step = FSteps.rbegin(); step != FSteps.rend(); ++step) {
        std::error_code ignored;
        if (step->CreatedFolder) {
            fs::remove_all(step->Path, ignored);
        } else if (!step->Kept.empty()) {
            // The rename also replaces the new file at Path, so that needs no removal first.
            // Errors are ignored to let the remaining steps still be undone.
            if (fs::exists(fs::symlink_status(step->Kept, ignored))) fs::rename(step->Kept, step->Path, ignored);
        } else {
            fs::remove(step->Path, ignored);
        }
    }
    FSteps.clear();
}

}  // namespace corvane::services
