/*
 * Creates the starting files of a new application in a folder. ScaffoldProject checks the folder,
 * settles the name, copies the page library found by PageLibraryDir and then writes texts built
 * around that name. The files refer to each other, so names in them must change together: the
 * manifest points to the settings file and the start page, and the page loads both scripts. The
 * name is escaped for JSON or HTML where it enters such a text.
 */
#include "ProjectScaffold.h"

#include "DebMetadata.h"

#include "base/FileIo.h"
#include "json/Value.h"
#include "json/Writer.h"
#include "package/Manifest.h"

#include <stdexcept>
#include <string_view>
#include <system_error>

namespace corvane::pack {

namespace fs = std::filesystem;

namespace {

// Serves both as the file's name and as the manifest's "MainForm" value, so the two cannot drift
// apart.
const std::string kMainForm = "MainForm.json";

// The result includes the surrounding quotes, so callers insert it as a whole JSON value. A quote
// or backslash in the name is escaped and cannot break the text.
std::string Quoted(const std::string& text) { return json::WriteAscii(json::Value::String(text)); }

std::string HtmlText(std::string_view text) {
    std::string escaped;
    // Each input character is looked at once, so the ampersand of an inserted entity is not
    // escaped again: "A&B" becomes "A&amp;B". Bytes outside ASCII pass unchanged, which suits the
    // page's UTF-8 declaration.
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string ManifestText(const std::string& name) {
    return "{\n"
           "  \"Name\": " + Quoted(name) + ",\n"
           // A placeholder domain the author replaces; the Debian package's
           // maintainer and desktop entry are made from it.
           "  \"Id\": " + Quoted("com.example." + IdElement(name)) + ",\n"
           "  \"Comment\": \"Desktop application made with Corvane\",\n"
           "  \"MainForm\": " + Quoted(kMainForm) + ",\n"
           "  \"ProjectHTML\": \"index.html\",\n"
           "  \"DebugMode\": \"disabled\",\n"
           "  \"AppLanguage\": \"EN\",\n"
           "  \"IsTypescriptOrJavascript\": true,\n"
           "  \"PackagerVersion\": \"1.0.0\",\n"
           "  \"Version\": \"1.0.0\"\n"
           "}\n";
}

std::string MainFormText(const std::string& name) {
    return "{\n"
           "  \"Caption\": " + Quoted(name) + ",\n"
           "  \"Width\": 800,\n"
           "  \"Height\": 600,\n"
           "  \"Position\": \"poScreenCenter\",\n"
           "  \"FormClass\": \"MainForm\"\n"
           "}\n";
}

// The title goes into both the head and the heading, escaped once. The library script is loaded
// before app.js, whose defer attribute delays it until the page is parsed and the element "system"
// exists.
std::string IndexText(const std::string& name) {
    const std::string title = HtmlText(name);
    return "<!DOCTYPE html>\n"
           "<html lang=\"en\">\n"
           "<head>\n"
           "  <meta charset=\"utf-8\">\n"
           "  <title>" + title + "</title>\n"
           "  <style>\n"
           "    body { font-family: system-ui, sans-serif; margin: 3em; color: #222; }\n"
           "  </style>\n"
           "  <script src=\"corvane.js\"></script>\n"
           "  <script src=\"app.js\" defer></script>\n"
           "</head>\n"
           "<body>\n"
           "  <h1>Hello from " + title + "</h1>\n"
           "  <p id=\"system\">Asking the host which system this is...</p>\n"
           "</body>\n"
           "</html>\n";
}

// Looks up the element by the id "system", which must match the paragraph in IndexText.
constexpr std::string_view kAppScript =
    "// @ts-check\n"
    "// Greets the user with the system the host runs on: one native message.\n"
    "const system = /** @type {HTMLElement} */ (document.getElementById(\"system\"));\n"
    "\n"
    "Corvane.shell.osVersion().then(\n"
    "  (answer) => {\n"
    "    system.textContent = `Running on ${answer.ToString}.`;\n"
    "  },\n"
    "  (error) => {\n"
    "    system.textContent = `The host did not answer: ${error}`;\n"
    "  },\n"
    ");\n";

// The page's own scripts are checked against the library's types; the
// library itself is described by them, not checked.
constexpr std::string_view kJsConfig =
    "{\n"
    "  \"compilerOptions\": {\n"
    "    \"checkJs\": true,\n"
    "    \"noEmit\": true,\n"
    "    \"target\": \"ES2020\",\n"
    "    \"lib\": [\"ES2020\", \"DOM\"],\n"
    "    \"types\": []\n"
    "  },\n"
    "  \"include\": [\"**/*.js\", \"corvane.d.ts\"],\n"
    "  \"exclude\": [\"corvane.js\"]\n"
    "}\n";

std::string ReadmeText(const std::string& name) {
    return "# " + name + "\n"
           "Run it from this folder while you work on it, reloading on every save: `corvane-dev .`\n"
           "Pack it into one executable: `corvane-pack . -o ../" + name + "`\n";
}

void RequireUsableFolder(const fs::path& dir, bool force) {
    std::error_code error;
    const fs::file_status status = fs::status(dir, error);
    // A path that does not exist is fine, as the folder is created later. One whose status cannot
    // be read also passes here and is left to create_directories.
    if (!fs::exists(status)) return;
    if (!fs::is_directory(status)) throw std::runtime_error(dir.string() + " exists and is not a folder.");
    // On an error is_empty returns false, so a folder that cannot be listed is refused like one
    // with files in it, unless force is set.
    if (!force && !fs::is_empty(dir, error)) {
        throw std::runtime_error(dir.string() +
                                 " is not empty; choose a new folder, or add --force to write the files into it.");
    }
}

void CopyLibraryFile(const fs::path& pageLibraryDir, const fs::path& dir, const std::string& name) {
    const fs::path source = pageLibraryDir / name;
    // Tested first so that the message names the library file that is absent.
    if (!fs::is_regular_file(source)) {
        throw std::runtime_error("The page library file " + source.string() + " was not found.");
    }
    base::WriteWholeFile((dir / name).string(), base::ReadWholeFile(source.string()));
}

}  // namespace

fs::path PageLibraryDir() {
    // For a program at /usr/bin/corvane-pack the two parent steps give /usr, and the result is
    // /usr/share/corvane/page. The link gives the running program's real path, whatever the
    // current folder is.
    const fs::path installed =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "corvane" / "page";
    if (fs::is_regular_file(installed / "corvane.js")) return installed;
    // Used when the program does not run from an installed tree; the path is fixed when the
    // program is built.
    return CORVANE_SOURCE_PAGE_DIR;
}

void ScaffoldProject(const fs::path& dir, std::string name, bool force, const fs::path& pageLibraryDir) {
    // Comes before anything is created, so a refused folder is left untouched.
    RequireUsableFolder(dir, force);
    if (name.empty()) {
        fs::path full = fs::absolute(dir).lexically_normal();
        // In a folder /work/hello, "." becomes "/work/hello/" after normalizing. Its last part is
        // empty, so one step up gives "/work/hello" and the name "hello".
        if (full.filename().empty()) full = full.parent_path();  // "hello/" or "."
        name = full.filename().string();
    }
    std::error_code error;
    // A folder that already exists is no error here.
    fs::create_directories(dir, error);
    if (error) throw std::runtime_error("Cannot create the folder " + dir.string() + ": " + error.message() + ".");

    const auto write = [&dir](const std::string& file, std::string_view text) {
        base::WriteWholeFile((dir / file).string(), text);
    };
    // The library comes first because its files may be missing; a failure then happens before any
    // of the generated texts is written.
    CopyLibraryFile(pageLibraryDir, dir, "corvane.js");
    CopyLibraryFile(pageLibraryDir, dir, "corvane.d.ts");
    write(std::string(package::ManifestEntryName), ManifestText(name));
    write(kMainForm, MainFormText(name));
    write("index.html", IndexText(name));
    write("app.js", kAppScript);
    write("jsconfig.json", kJsConfig);
    write("README.md", ReadmeText(name));
}

}  // namespace corvane::pack
