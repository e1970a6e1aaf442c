#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Unpacking update packages without letting them reach outside their folder.
namespace corvane::services {

// Why a package was refused or could not be put in place.
class TPackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Extracts the whole ZIP at `zipPath` into the empty folder `folder`, or
// throws TPackageError and leaves whatever it wrote for the caller to remove.
// Refused: an archive libzip cannot read, an entry that is absolute or holds
// "..", a symbolic link that points outside the folder or that another entry
// would be written through, entries that add up to more than 100 times the
// archive's size or more than the free space at `folder`, an entry that
// inflates beyond its declared size, and a failed write.
void ExtractPackage(const std::string& zipPath, const std::string& folder);

// Moves every entry below a staged folder into a destination folder, keeping
// what it replaces until Commit. A file that replaces a file takes over its
// permission bits. Without Commit, destruction undoes every
// step in reverse order: replaced files come back, new ones and new folders go.
class TPlacement {
public:
    // `keepFolder` holds the replaced files until the placement ends; it must
    // be on the destination's file system and is not removed here.
    TPlacement(std::string destination, std::string keepFolder);
    ~TPlacement();
    TPlacement(const TPlacement&) = delete;
    TPlacement& operator=(const TPlacement&) = delete;

    // Throws TPackageError after undoing its own steps when a step fails,
    // or when an entry would replace a folder by a file or the other way.
    void PlaceTree(const std::string& stagedFolder);
    void Commit() { FCommitted = true; }

private:
    struct TStep {
        std::string Path;
        std::string Kept;  // where the replaced entry waits; empty when none was
        bool CreatedFolder = false;
    };
    void Rollback() noexcept;

    std::string FDestination;
    std::string FKeepFolder;
    std::vector<TStep> FSteps;
    bool FCommitted = false;
};

}  // namespace corvane::services
