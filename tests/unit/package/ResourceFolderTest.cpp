/*
 * Checks that a folder on disk answers lookups like the archive does while keeping to its own
 * files. The fixture builds a real directory tree with links that stay inside the served folder
 * and links that lead out of it, plus a file beside the folder. Each test opens the folder on that
 * tree and compares what Read, Contains or the constructor does.
 */
#include "package/ResourceFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace corvane::package {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// An application folder beside a file it must never serve.
class ResourceFolderTest : public testing::Test {
protected:
    void SetUp() override {
        FRoot = fs::temp_directory_path() / ("corvane-folder-test-" + std::to_string(getpid()));
        // Clears what an aborted run with the same process id may have left; otherwise creating
        // the links would fail because they exist.
        fs::remove_all(FRoot);
        fs::create_directories(FRoot / "app/Sub/empty-folder");
        Write("secret.txt", "outside");
        Write("app/index.html", "<html>");
        Write("app/Sub/App.js", "js");
        // This name and the next differ in letter case alone, so the fixture needs a
        // case-sensitive file system to hold both.
        Write("app/README.txt", "upper");
        Write("app/Readme.TXT", "mixed");
        fs::create_symlink("index.html", FRoot / "app/inside-link");
        // A relative target is resolved from the link's own directory, so this one leads from
        // app/Sub to app/index.html and stays inside.
        fs::create_symlink("../index.html", FRoot / "app/Sub/up-link");
        fs::create_symlink(FRoot / "secret.txt", FRoot / "app/outside-link");
        fs::create_symlink("../secret.txt", FRoot / "app/relative-outside-link");
        // Here a directory in the middle of a path leads outside, so looking at the last component
        // alone would not notice it.
        fs::create_directory_symlink(FRoot, FRoot / "app/outside-folder");
        fs::create_symlink("missing", FRoot / "app/dangling");
    }
    void TearDown() override { fs::remove_all(FRoot); }

    void Write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(FRoot / relative, std::ios::binary) << bytes;
    }

    fs::path FRoot;
};

TEST_F(ResourceFolderTest, FindsFilesAsTheArchiveWouldAndNothingOutside) {
    const TResourceFolder folder(FRoot / "app");
    // "readme.txt" matches neither file exactly; README.txt comes first because 'E' (0x45) sorts
    // before 'e' (0x65). Names with "." or "..", a leading, doubled or trailing slash are refused
    // even when they would resolve to a file inside. The s suffix keeps the NUL in the name; a C
    // file call would stop there and open index.html.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"index.html", "<html>"},
        {"INDEX.HTML", "<html>"},
        {"sub/app.js", "js"},
        {"Readme.TXT", "mixed"},   // an exact name wins
        {"readme.txt", "upper"},   // else the first in byte order
        {"inside-link", "<html>"},
        {"Sub/up-link", "<html>"},
        {"outside-link", std::nullopt},
        {"relative-outside-link", std::nullopt},
        {"outside-folder/secret.txt", std::nullopt},
        {"../secret.txt", std::nullopt},
        {"Sub/../index.html", std::nullopt},
        {"./index.html", std::nullopt},
        {"/index.html", std::nullopt},
        {"Sub//App.js", std::nullopt},
        {"index.html/", std::nullopt},
        {"index.html\0.png"s, std::nullopt},
        {"", std::nullopt},
        {"Sub", std::nullopt},
        {"Sub/empty-folder", std::nullopt},
        {"dangling", std::nullopt},
        {"missing.txt", std::nullopt},
    };
    for (const auto& [name, content] : cases) {
        EXPECT_EQ(folder.Read(name), content) << name;
        // Contains has to agree with Read in each case, including those for folders and dangling
        // links.
        EXPECT_EQ(folder.Contains(name), content.has_value()) << name;
    }
}

TEST_F(ResourceFolderTest, ReadsTheFileAsItIsNow) {
    const TResourceFolder folder(FRoot / "app");
    // The file changes after the folder object was made, so content remembered from construction
    // would be out of date.
    Write("app/index.html", "<html>changed");
    EXPECT_EQ(folder.Read("index.html"), "<html>changed");
}

TEST_F(ResourceFolderTest, OnlyAFolderServes) {
    EXPECT_THROW(TResourceFolder(FRoot / "secret.txt"), std::runtime_error);
    EXPECT_THROW(TResourceFolder(FRoot / "missing"), std::runtime_error);
}

}  // namespace
}  // namespace corvane::package
