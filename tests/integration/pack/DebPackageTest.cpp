/*
 * Inspects finished Debian packages with the system's own tools: dpkg-deb, dpkg,
 * desktop-file-validate, lintian and readelf. Most tests read the prebuilt demo package; one
 * creates and packs a new application first. Tests that need files on disk unpack or install into
 * a TTempFolder, which goes away with the test. RunTool returns exit code and both outputs, and
 * the checks work on that text or on the unpacked files.
 */
#include "PackedFile.h"
#include "ToolRun.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace corvane::pack::test {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

const std::string Pack = CORVANE_PACK_PATH;
// Built from the demo by the CTest fixture this suite requires.
const std::string DemoDeb = CORVANE_DEMO_DEB;
const std::string DemoPackage = "corvanedemo";
const std::string DemoId = "io.corvane.CorvaneDemo";

// A scratch folder that lives as long as the object. The path is made of the process number and
// the running test's name, so parallel processes do not collide, but it needs a running test, and
// two objects in one test would share a folder.
class TTempFolder {
public:
    TTempFolder() {
        FPath = fs::temp_directory_path() /
                ("corvane-deb-test-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same number may have left its folder behind.
        fs::remove_all(FPath);
        fs::create_directories(FPath);
    }
    ~TTempFolder() { fs::remove_all(FPath); }
    const fs::path& operator*() const { return FPath; }

private:
    fs::path FPath;
};

// Removes trailing newlines only, which tools put at the end of their output; other white space
// stays.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Asked for a single field, dpkg-deb prints the bare value without the field's name, so results
// compare directly.
std::string Field(const std::string& deb, const std::string& name) {
    return Trimmed(RunTool("dpkg-deb", {"--field", deb, name}).Out);
}

// Width and height of a PNG file, and whether its top left pixel is clear.
struct TPng {
    int Width = 0;
    int Height = 0;
    bool ClearCorner = false;
};

TPng ReadPng(const fs::path& file) {
    // An unreadable file gives a size of 0x0, so the caller's size check fails instead of the test
    // crashing.
    g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    if (pixbuf == nullptr) return {};
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    return {gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
            alpha && gdk_pixbuf_read_pixels(pixbuf)[3] == 0};
}

TEST(DemoDeb, HoldsTheApplicationItsEntryIconsAndDocuments) {
    const TToolRun contents = RunTool("dpkg-deb", {"--contents", DemoDeb});
    ASSERT_EQ(contents.ExitCode, 0) << contents.Err;
    const std::string icons = "./usr/share/icons/hicolor/";
    // Each string is a regular expression: the mode and owner, ".*" to take in the size and date,
    // then the path up to the end of its line. The program is 0755 and the other files 0644, and
    // everything belongs to root, whoever built the package.
    for (const std::string& line : {"-rwxr-xr-x root/root .* ./usr/bin/" + DemoPackage + "\n",
                                    "-rw-r--r-- root/root .* ./usr/share/applications/" + DemoId + ".desktop\n",
                                    "-rw-r--r-- root/root .* " + icons + "48x48/apps/" + DemoId + ".png\n",
                                    "-rw-r--r-- root/root .* " + icons + "128x128/apps/" + DemoId + ".png\n",
                                    "-rw-r--r-- root/root .* " + icons + "256x256/apps/" + DemoId + ".png\n",
                                    "-rw-r--r-- root/root .* " + icons + "scalable/apps/" + DemoId + ".svg\n",
                                    "-rw-r--r-- root/root .* ./usr/share/doc/" + DemoPackage + "/copyright\n",
                                    "-rw-r--r-- root/root .* ./usr/share/doc/" + DemoPackage + "/changelog.gz\n",
                                    "-rw-r--r-- root/root .* ./usr/share/man/man1/" + DemoPackage + ".1.gz\n"}) {
        EXPECT_THAT(contents.Out, testing::ContainsRegex(line));
    }
}

TEST(DemoDeb, NamesItsVersionAndTheLibrariesTheHostNeeds) {
    EXPECT_EQ(Field(DemoDeb, "Package"), DemoPackage);
    EXPECT_EQ(Field(DemoDeb, "Version"), "1.0");
    // Compared with the architecture dpkg reports for this machine, so the test is not tied to
    // one.
    EXPECT_EQ(Field(DemoDeb, "Architecture"), Trimmed(RunTool("dpkg", {"--print-architecture"}).Out));
    // The patterns stop before the version numbers, which may differ with the libraries of the
    // building machine.
    EXPECT_THAT(Field(DemoDeb, "Depends"), AllOf(HasSubstr("libc6 (>= "), HasSubstr("libwebkit2gtk-4.1-0 (>= "),
                                                 HasSubstr("libgtk-3-0 (>= ")));
    const std::string description = Field(DemoDeb, "Description");
    EXPECT_THAT(description, HasSubstr("Try the native services of the Corvane host"));
    // The value holds the synopsis and the longer text below it, so the width limit is checked
    // line by line.
    std::istringstream lines(description);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST(DemoDeb, DesktopEntryValidates) {
    const TTempFolder root;
    // Only unpacks the files; nothing is registered and no package script runs.
    ASSERT_EQ(RunTool("dpkg-deb", {"-x", DemoDeb, (*root).string()}).ExitCode, 0);
    const fs::path entry = *root / "usr/share/applications" / (DemoId + ".desktop");
    const TToolRun validate = RunTool("desktop-file-validate", {entry.string()});
    EXPECT_EQ(validate.ExitCode, 0) << validate.Out << validate.Err;
    EXPECT_THAT(validate.Out + validate.Err, Not(HasSubstr("error")));
    // The newline before each key ties it to the start of a line, so "GenericName=" could not pass
    // for "Name=".
    EXPECT_THAT(ReadWholeFile(entry.string()), AllOf(HasSubstr("\nName=Corvane Demo\n"),
                                                     HasSubstr("\nExec=" + DemoPackage + "\n"),
                                                     HasSubstr("\nIcon=" + DemoId + "\n")));
}

TEST(DemoDeb, LintianFindsNoErrors) {
    const TToolRun lintian = RunTool("lintian", {"--no-cfg", DemoDeb});
    // Lintian marks errors with "E: " at the start of a line. The newline put in front lets a
    // match succeed on the very first line too. Warnings ("W: ") do not fail the test, and
    // --no-cfg keeps the user's lintian settings out.
    EXPECT_THAT("\n" + lintian.Out, Not(HasSubstr("\nE: "))) << lintian.Out << lintian.Err;
}

// A new application, as --init makes it, packages without lintian errors,
// whoever runs the tool.
TEST(NewApplicationDeb, LintianFindsNoErrors) {
    const TTempFolder folder;
    const std::string app = (*folder / "hello").string();
    const std::string deb = (*folder / "hello.deb").string();
    ASSERT_EQ(RunTool(Pack, {"--init", app}).ExitCode, 0);
    // The packing tool itself serves as the host program here.
    const TToolRun packed = RunTool(Pack, {app, "--deb", deb, "--host", Pack});
    ASSERT_EQ(packed.ExitCode, 0) << packed.Err;
    const TToolRun lintian = RunTool("lintian", {"--no-cfg", deb});
    EXPECT_THAT("\n" + lintian.Out, Not(HasSubstr("\nE: "))) << lintian.Out << lintian.Err;
}

// dpkg installs into a root of its own with its own database; the system's is
// not touched.
TEST(DemoDeb, InstallsIntoAnotherRootAndHoldsThePayload) {
    const TTempFolder root;
    // With --root, dpkg looks for its database in var/lib/dpkg below that root and expects these
    // folders and a status file to exist.
    const fs::path admin = *root / "var/lib/dpkg";
    fs::create_directories(admin / "info");
    fs::create_directories(admin / "updates");
    // Opening the stream creates the file. Left empty, it means that no package is installed.
    std::ofstream(admin / "status").flush();
    // An ordinary user may install because of --force-not-root. The empty database lists none of
    // the libraries the package depends on, hence --force-depends. The log goes to /dev/null
    // instead of the system's dpkg log.
    const TToolRun install = RunTool("dpkg", {"--root=" + (*root).string(), "--force-not-root", "--force-depends",
                                              "--log=/dev/null", "--install", DemoDeb});
    ASSERT_EQ(install.ExitCode, 0) << install.Out << install.Err;
    // Both lines in one string, so the status is sure to belong to this package.
    EXPECT_THAT(ReadWholeFile((admin / "status").string()),
                AllOf(HasSubstr("Package: " + DemoPackage + "\nStatus: install ok installed\n")));

    const fs::path executable = *root / "usr/bin" / DemoPackage;
    EXPECT_EQ(access(executable.c_str(), X_OK), 0);
    // Lists the payload from the installed program, which shows that it came through packaging and
    // installation intact.
    const TToolRun list = RunTool(Pack, {"--list", executable.string()});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    EXPECT_THAT(list.Out, AllOf(HasSubstr("Zyl.Web.Corvane.Resource.json\n"), HasSubstr("index.html\n"),
                                HasSubstr("corvane.js\n")));
    // Debug sections must have been removed from the program, without costing it the payload
    // listed above.
    EXPECT_THAT(RunTool("readelf", {"--section-headers", executable.string()}).Out, Not(HasSubstr(".debug_info")));

    // The folder name has to agree with the picture's real size: 48 stands for "48x48" and a PNG
    // 48 pixels wide and high.
    for (int size : {48, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const TPng icon = ReadPng(*root / "usr/share/icons/hicolor" / folder / "apps" / (DemoId + ".png"));
        EXPECT_EQ(icon.Width, size);
        EXPECT_EQ(icon.Height, size);
    }
}

}  // namespace
}  // namespace corvane::pack::test
