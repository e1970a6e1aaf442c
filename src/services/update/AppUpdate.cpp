/*
 * Looks for a newer application version in a downloaded INI control file and installs the packages
 * it lists. NewVersionAvailable fetches and reads that file, decides whether there is an update
 * and fills FFileList; StartUpdate works from the list the last check left, so the check has to
 * come first. Packages are downloaded and checked in one pass and installed in a second, and a
 * restart may follow. Downloads look synchronous to their callers, but application messages are
 * handled while they wait. Errors end up in the log and in the results or counters rather than as
 * exceptions in most steps.
 */
#include "services/update/AppUpdate.h"

#include "base/FileIo.h"
#include "base/Unicode.h"
#include "json/DateTimeText.h"
#include "package/Manifest.h"
#include "package/PayloadReader.h"
#include "package/WebResourceArchive.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "services/ini/IniFile.h"
#include "services/ini/LocaleDateTime.h"
#include "services/ini/LocaleForms.h"
#include "services/system/SystemPaths.h"
#include "services/update/PackageVerifier.h"
#include "services/update/SafeExtractor.h"
#include "services/update/UpdateFiles.h"

#include <sys/utsname.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <thread>

namespace corvane::services {

namespace {

namespace fs = std::filesystem;

// Sections carry this suffix, so the code reads "update_linux", "files_linux" and "file1_linux"
// and passes over the same names without it.
constexpr std::string_view LinuxSuffix = "_linux";
constexpr std::string_view BuildIdentification = "GCC " __VERSION__ ", C++20";

std::string Section(std::string_view name) { return std::string(name) + std::string(LinuxSuffix); }

// An integer key as the INI dialect reads it: the default for a missing or
// malformed value.
std::int32_t ReadInteger(const TIniFile& ini, const std::string& section, std::string_view key,
                         std::int32_t defaultValue) {
    const std::string text = ini.ReadString(section, key, "");
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over first.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // The number has to fill the whole text: "12" gives 12, while "12a" or a value beyond 32 bits
    // gives the default.
    return text.empty() || error != std::errc() || end != last ? defaultValue : value;
}

bool IsWellFormedUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();)
        if (!base::NextUtf8Char(bytes, at)) return false;
    return true;
}

// Gives text such as "Linux 6.1.0 (x86_64)" for the log.
std::string OsVersionText() {
    utsname name{};
    if (::uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release + " (" + name.machine + ")";
}

// The "Version" of the manifest inside the packaged executable at `path`;
// empty when it has none.
std::string BundleVersion(const std::string& path) {
    // A file without a payload, an archive that does not open and a TStartupError from the
    // manifest all end as empty text. Other exceptions pass through, and both call paths, the
    // check and the per-file test in StartUpdate, catch them.
    std::optional<std::string> payload = package::ReadPayloadFromFile(path);
    if (!payload) return {};
    auto archive = package::TWebResourceArchive::Open(std::make_shared<const std::string>(std::move(*payload)));
    if (!archive) return {};
    try {
        return package::ReadManifest(*archive).Version;
    } catch (const package::TStartupError&) {
        return {};
    }
}

std::string FolderOf(const std::string& path) {
    // "/opt/app" gives "/opt", "/app" gives "/" and a bare "app" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Sets the flag for the length of a scope and then puts back the earlier value rather than false.
// If a second scope opens inside a first one, for instance while a download handles messages, its
// end leaves the flag true for the outer one. The flag must outlive the scope, which holds a
// reference to it.
class TZylWynAppUpdate::TBusyScope {
public:
    explicit TBusyScope(bool& busy) : FBusy(busy), FWasBusy(busy) { FBusy = true; }
    ~TBusyScope() { FBusy = FWasBusy; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    bool& FBusy;
    bool FWasBusy;
};

TUpdateEnvironment ProcessUpdateEnvironment(std::string publicKey) {
    TUpdateEnvironment environment;
    std::error_code error;
    // The path is read once and kept. The link follows the running binary when it is renamed, so
    // after Install has moved that binary aside it would name the backup, while this stored path
    // names the new file that a restart has to launch. A failed read leaves the path empty and
    // makes the App folder ".".
    environment.ExecutablePath = fs::read_symlink("/proc/self/exe", error).string();
    environment.Folders.App = FolderOf(environment.ExecutablePath);
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. Control file, packages, moved backups and the default log
    // all go to this folder.
    environment.Folders.Tmp = tmp && *tmp ? tmp : "/tmp";
    const char* home = std::getenv("HOME");
    environment.Folders.Home = home ? home : "";
    environment.Folders.Doc = DocumentsFolder(environment.Folders.Home);
    environment.PublicKey = std::move(publicKey);
    return environment;
}

TZylWynAppUpdate::TZylWynAppUpdate(std::unique_ptr<IDownloader> downloader, TUpdateEnvironment environment)
    : FDownloader(std::move(downloader)), FEnvironment(std::move(environment)) {}

std::string TZylWynAppUpdate::LogFileName() const {
    if (Logging.Filename.empty()) return JoinPath(FEnvironment.Folders.Tmp, "appupdate.log");
    return ExpandPlaceholders(Logging.Filename, FEnvironment.Folders);
}

void TZylWynAppUpdate::Log(std::string_view message) const {
    if (!Logging.Enabled) return;
    const TLocaleForms& forms = LocaleForms();
    // Time stamp and file name are worked out for each line, so a changed Logging setting applies
    // from the next message on.
    std::string line = FormatByPattern(forms.DateFormat + " " + forms.TimeFormat, json::Now(), forms);
    line += ": ";
    line += message;
    line += '\n';
    AppendToOwnFile(LogFileName(), line);
}

// Starts a download and waits for its end while the application stays responsive. An empty
// progressName leaves the progress callback unset, which keeps the small signature and digest
// downloads out of the progress reports. A failure is logged here and also stays in the result, so
// callers judge by the status.
TDownloadResult TZylWynAppUpdate::Fetch(const std::string& url, const std::string& progressName) {
    bool finished = false;
    TDownloadResult result;
    IDownloader::TProgress progress;
    if (!progressName.empty()) {
        progress = [this, progressName](std::int64_t position, std::int64_t size) {
            OnFileProgress(progressName, position, size);
        };
    }
    // The completion callback writes to locals of this method by reference, so the method must not
    // return before the callback has run.
    FDownloader->Start({url, Username, Password}, std::move(progress), [&finished, &result](TDownloadResult done) {
        result = std::move(done);
        finished = true;
    });
    platform::IApplication& application = platform::Application();
    bool cancelled = false;
    while (!finished) {
        application.ProcessMessages();
        if (finished) break;
        // Cancel is asked for once, and the loop then goes on until the downloader reports its
        // end. A downloader that stayed silent after Cancel would keep this loop running.
        if (application.Terminated() && !cancelled) {
            FDownloader->Cancel();
            cancelled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!result.Error.empty()) Log("Error: " + result.Error);
    return result;
}

// Saves the body whatever the status was, so callers have to check the returned status before they
// use the file.
int TZylWynAppUpdate::URLGetFile(const std::string& url, const std::string& path) {
    Log("Download: " + UrlForLog(url) + " - Save to: " + path);
    TDownloadResult result = Fetch(url, LocalFileNameForUrl(url));
    try {
        ReplaceOwnFile(path, result.Body);
    } catch (const std::exception& error) {
        Log(std::string("Error: ") + error.what());
        // A failed write becomes status 0, the value NewVersionAvailable also uses for an empty
        // URL, so a good download that could not be stored does not pass as a success.
        result.Status = 0;
    }
    Log("Download status: " + std::to_string(result.Status));
    return result.Status;
}

// Returns true when the control file offers something newer. The kind of comparison is chosen by
// which keys are filled in: newversion first, then newfileversion with localversion, then
// newchecksum with localversion. Only the first that applies is used; a newversion that is not
// newer ends the check even if a differing checksum is given. AppInfo is filled before the
// comparison, so it changes even when the answer is false.
bool TZylWynAppUpdate::NewVersionAvailable() {
    TBusyScope busy(FBusy);
    Log("------------------------------");
    Log("OS version: " + OsVersionText());
    Log("Compiler: " + std::string(BuildIdentification));
    Log("ZylWynAppUpdate version: " + std::string(ComponentVersion));
    std::error_code ignored;
    Log("Current directory: " + fs::current_path(ignored).string());
    Log("Download directory: " + FEnvironment.Folders.Tmp);
    Log("Checking for new application version");
    // Results of an earlier check are cleared before the download, otherwise a second check would
    // append its entries to the old list and keep the old restart flag.
    FRequireRestart = false;
    FFileCount = 0;
    FFileList.clear();

    const std::string path = JoinPath(FEnvironment.Folders.Tmp, LocalFileNameForUrl(URL));
    const int status = URL.empty() ? 0 : URLGetFile(URL, path);
    if (!IsSuccessStatus(status)) {
        Log("File could not be downloaded. Exiting update process.");
        return false;
    }
    FControlFileName = path;

    try {
        const std::string bytes = base::ReadWholeFile(FControlFileName);
        // The text is checked as a whole before any of it is copied into the log.
        if (!IsWellFormedUtf8(bytes)) throw std::runtime_error("the control file is not UTF-8 text");
        Log("Contents of " + FControlFileName + ":");
        // Splits at line feeds and drops a carriage return before them: "a\r\nb\n" logs "a" and
        // "b", with no extra empty line for the final line feed.
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            if (line.ends_with('\r')) line.pop_back();
            Log(line);
            start = end + 1;
        }
        Log("");

        const TIniFile ini(FControlFileName);
        const std::string update = Section("update");
        const std::string newVersion = ini.ReadString(update, "newversion", "");
        const std::string localVersion =
            ExpandPlaceholders(ini.ReadString(update, "localversion", ""), FEnvironment.Folders);
        // Here -1 stands for "not given", so a control file cannot ask for a checksum of -1.
        const std::int32_t newChecksum = ReadInteger(ini, update, "newchecksum", -1);
        const std::string newFileVersion = ini.ReadString(update, "newfileversion", "");
        AppInfo.WhatsNew = ini.ReadString(update, "whatsnew", "");
        AppInfo.EULA = ini.ReadString(update, "eula", "");
        AppInfo.URL = ini.ReadString(update, "showurl", "");
        AppInfo.UpdateMessage = ini.ReadString(update, "query", "");

        bool newer = false;
        if (!newVersion.empty()) {
            Log("Version check: Version compare " + VersionForLog(NewVersion) + " with " + VersionForLog(newVersion));
            // The member NewVersion is the version in hand, the local newVersion the one on offer.
            // With the member empty there is nothing to compare and no update is reported.
            newer = !NewVersion.empty() && IsVersionOlder(NewVersion, newVersion);
            if (newer) Log("New version found: " + newVersion);
        } else if (!newFileVersion.empty() && !localVersion.empty()) {
            const std::string bundleVersion = BundleVersion(localVersion);
            Log("Version check: Version compare of " + localVersion + ": " + bundleVersion + " with " +
                VersionForLog(newFileVersion));
            // Equal texts are settled without IsVersionOlder, so it runs just for texts that
            // differ.
            newer = bundleVersion != newFileVersion && IsVersionOlder(bundleVersion, newFileVersion);
            if (newer) Log("New version found: " + VersionForLog(newFileVersion));
        } else if (newChecksum != -1 && !localVersion.empty()) {
            newer = ChecksumDiffers(localVersion, newChecksum);
        }
        if (!newer) {
            Log("No new version found");
            return false;
        }

        FFileCount = ReadInteger(ini, Section("files"), "count", 0);
        // No more entries than the file has sections, whatever the count says.
        const auto sections = static_cast<std::int32_t>(ini.ReadSections().size());
        // A count of 1000 in a file with three sections reads at most three entries. FFileCount
        // keeps the stated 1000, so loops over the entries should go by the size of FFileList.
        for (std::int32_t number = 1; number <= FFileCount && number <= sections; ++number)
            ReadFileSection(ini, number);
        return true;
    } catch (const std::exception& error) {
        // A version text that cannot be compared ends the check with an answer.
        Log(std::string("Error: ") + error.what());
        return false;
    }
}

// Appends one entry for the numbered section. Missing keys take defaults, and a section that is
// absent still adds an entry made of them. Placeholders are expanded here, so later steps work
// with finished paths.
void TZylWynAppUpdate::ReadFileSection(const TIniFile& ini, int number) {
    const std::string section = Section("file" + std::to_string(number));
    // The reference stays valid because nothing else is appended to FFileList before the method
    // ends.
    TZylWynAppUpdateFile& file = FFileList.emplace_back();
    file.FActive = true;
    file.FURL = ini.ReadString(section, "url", "");
    file.FLocalVersion = ExpandPlaceholders(ini.ReadString(section, "localversion", ""), FEnvironment.Folders);
    file.FNewVersion = ini.ReadString(section, "newversion", "");
    file.FNewCheckSum = ReadInteger(ini, section, "newchecksum", -1);
    file.FNewSize = ReadInteger(ini, section, "newsize", -1);
    file.FDescription = ini.ReadString(section, "descr", "");
    file.FTargetDir = ExpandPlaceholders(ini.ReadString(section, "targetdir", ""), FEnvironment.Folders);
    // An empty targetdir stays empty, because ItemPath takes that as the sign to use the
    // application folder.
    if (!file.FTargetDir.empty() && !file.FTargetDir.ends_with('/')) file.FTargetDir += '/';
    file.FAppUpdate = ReadInteger(ini, section, "appupdate", 0) == 1;
    file.FFileVersion = ini.ReadString(section, "fileversion", "");
    file.FParams = ini.ReadString(section, "params", "");
    file.FMandatory = ReadInteger(ini, section, "mandatory", 0) == 1;
    file.FRestartMessage = ini.ReadString(section, "restartmessage", "");
    file.FFileSize = ReadInteger(ini, section, "filesize", -1);
    file.FSha256 = ini.ReadString(section, "sha256", "");
    // With several application entries, the parameters and message of the last one stand. The
    // texts are copied, so HandleRestart does not need the list.
    if (file.FAppUpdate) {
        FRequireRestart = true;
        FRestartParams = file.FParams;
        FRestartMessage = file.FRestartMessage;
    }
}

// Tells whether the file's checksum differs from the expected one. A missing file gives false, so
// an entry chosen by checksum is skipped when its file is not there yet.
bool TZylWynAppUpdate::ChecksumDiffers(const std::string& path, std::int32_t expected) const {
    if (!base::IsExistingFile(path)) {
        Log("File does not exists: " + path);
        return false;
    }
    const std::int32_t checksum = UpdateChecksum(base::ReadWholeFile(path));
    Log("Version check: Checksum compare of " + path + ": " + std::to_string(checksum) + " with " +
        std::to_string(expected));
    if (checksum == expected) return false;
    Log("New checksum found: " + std::to_string(expected));
    return true;
}

// Works like ChecksumDiffers, with the same false for a missing file. The caller sorts out -1
// beforehand, since a negative size would turn into a huge unsigned one and count as different.
bool TZylWynAppUpdate::SizeDiffers(const std::string& path, std::int32_t expected) const {
    if (!base::IsExistingFile(path)) {
        Log("File does not exists: " + path);
        return false;
    }
    const std::uintmax_t size = fs::file_size(path);
    Log("Version check: Size compare of " + path + ": " + std::to_string(size) + " with " + std::to_string(expected));
    if (size == static_cast<std::uintmax_t>(expected)) return false;
    Log("New size found: " + std::to_string(expected));
    return true;
}

// An absolute localversion is used as it stands; otherwise it is placed under targetdir or,
// without one, the application folder: "tool" with an App folder of /opt/x gives /opt/x/tool. An
// empty localversion gives the folder itself with a closing slash, which Install unpacks into.
std::string TZylWynAppUpdate::ItemPath(const TZylWynAppUpdateFile& file) const {
    if (file.FLocalVersion.starts_with('/')) return file.FLocalVersion;
    return JoinPath(file.FTargetDir.empty() ? FEnvironment.Folders.App : file.FTargetDir, file.FLocalVersion);
}

// The first criterion given in the entry decides alone, in the order newversion, fileversion,
// newchecksum, newsize. An entry with none of them counts as out of date and is fetched at every
// update.
bool TZylWynAppUpdate::IsOutOfDate(const TZylWynAppUpdateFile& file, const std::string& itemPath) {
    if (!file.FNewVersion.empty()) {
        Log("Version check: Version compare " + VersionForLog(NewVersion) + " with " + VersionForLog(file.FNewVersion));
        return IsVersionOlder(NewVersion, file.FNewVersion);
    }
    if (!file.FFileVersion.empty()) {
        const std::string bundleVersion = BundleVersion(itemPath);
        Log("Version check: Version compare of " + itemPath + ": " + bundleVersion + " with " +
            VersionForLog(file.FFileVersion));
        return bundleVersion != file.FFileVersion && IsVersionOlder(bundleVersion, file.FFileVersion);
    }
    if (file.FNewCheckSum != -1) return ChecksumDiffers(itemPath, file.FNewCheckSum);
    if (file.FNewSize == -1) return true;
    return SizeDiffers(itemPath, file.FNewSize);
}

// Returns the reason why a package must not be installed, or empty text when it may be. It also
// throws when the package cannot be read, and StartUpdate takes that message as the reason, so a
// check that could not be completed refuses the package.
std::string TZylWynAppUpdate::RefusalOf(const TZylWynAppUpdateFile& file, const std::string& packagePath) {
    const std::string bytes = base::ReadWholeFile(packagePath);
    // With a public key set, the signature alone decides, and the digests below are not consulted.
    if (!FEnvironment.PublicKey.empty()) {
        const TDownloadResult signature = Fetch(file.FURL + ".sig", {});
        Log("Download status: " + std::to_string(signature.Status));
        if (!IsSuccessStatus(signature.Status)) return "no signature could be downloaded";
        if (!VerifyEd25519(bytes, signature.Body, FEnvironment.PublicKey)) return "the signature does not verify";
        return {};
    }
    // A digest in the control file takes precedence; the ".sha256" file next to the package is
    // fetched only when that is missing. Its first word is used, as such files commonly put the
    // file name after the digest.
    std::string digest = file.FSha256;
    if (digest.empty()) {
        const TDownloadResult published = Fetch(file.FURL + ".sha256", {});
        Log("Download status: " + std::to_string(published.Status));
        if (IsSuccessStatus(published.Status)) digest = FirstWord(published.Body);
    }
    if (digest.empty()) return "no SHA-256 digest is published for it";
    if (!MatchesSha256(bytes, digest)) return "its SHA-256 digest does not match";
    return {};
}

// Fetches and checks the packages first and installs them afterwards, so no item is replaced while
// downloads are still under way. A failing entry is counted and skipped without stopping the
// others, and one that is up to date appears in neither counter.
void TZylWynAppUpdate::StartUpdate() {
    TBusyScope busy(FBusy);
    FUpdatedFiles = false;
    FInstalledCount = 0;
    FFailedCount = 0;
    Log("Start ZylWynAppUpdate process");
    Log("Downloading update files...");

    std::vector<std::pair<std::string, std::string>> installList;
    // FFileList must stay unchanged during this loop, although Fetch handles application messages
    // meanwhile; FBusy is true for that time.
    for (const TZylWynAppUpdateFile& file : FFileList) {
        const std::string itemPath = ItemPath(file);
        bool outOfDate = false;
        try {
            outOfDate = IsOutOfDate(file, itemPath);
        } catch (const std::exception& error) {
            Log(std::string("Error: ") + error.what());
            ++FFailedCount;
            continue;
        }
        if (!outOfDate) continue;
        const std::string packagePath = JoinPath(FEnvironment.Folders.Tmp, LocalFileNameForUrl(file.FURL));
        const int status = URLGetFile(file.FURL, packagePath);
        // The callback hears of failed downloads too, and before the package has been checked.
        OnFileDownloaded(file, status);
        std::string refusal = IsSuccessStatus(status) ? std::string() : "the download failed";
        if (refusal.empty()) {
            try {
                refusal = RefusalOf(file, packagePath);
            } catch (const std::exception& error) {
                refusal = error.what();
            }
        }
        if (!refusal.empty()) {
            Log("Package refused: " + packagePath + ": " + refusal);
            // A refused package is deleted, so it does not stay behind in the temp folder.
            RemoveOwnFile(packagePath);
            ++FFailedCount;
            continue;
        }
        installList.emplace_back(itemPath, packagePath);
    }

    if (!installList.empty()) Log("Applying updates...");
    for (const auto& [itemPath, packagePath] : installList) {
        if (Install(itemPath, packagePath)) {
            ++FInstalledCount;
            FUpdatedFiles = true;
        } else {
            ++FFailedCount;
        }
    }
    HandleRestart();
}

// Puts one package in place and reports whether that worked. An existing file or ".app" folder is
// renamed to a backup, and the package is unpacked into the folder around it, so it has to contain
// the item under its own name. For other paths itemPath is itself the folder to unpack into,
// created when missing: with no /opt/x/plug yet, the contents land inside a new /opt/x/plug.
bool TZylWynAppUpdate::Install(const std::string& itemPath, const std::string& packagePath) {
    platform::Application().ProcessMessages();
    std::error_code error;
    const bool moveAside = base::IsExistingFile(itemPath) ||
                           (itemPath.ends_with(".app") && fs::is_directory(itemPath, error));
    std::string backupPath;
    std::string folder = itemPath;
    bool createdItemFolder = false;
    if (moveAside) {
        backupPath = BackupPath(itemPath);
        Log("Rename " + itemPath + " to " + backupPath);
        fs::rename(itemPath, backupPath, error);
        if (error) {
            Log("Error: " + error.message());
            // An empty backupPath means there is nothing to restore or clear away, so the later
            // steps skip both.
            backupPath.clear();
        }
        folder = FolderOf(moveAside && !backupPath.empty() ? backupPath : itemPath);
    } else if (!fs::is_directory(itemPath, error)) {
        // The result is true when a folder was made here, and just then may a failure remove it. A
        // folder that existed before may hold other files, which remove_all would take along.
        createdItemFolder = fs::create_directories(itemPath, error);
        if (error) Log("Error: " + error.message());
    }

    Log("Unzip " + packagePath + " to " + folder);
    bool installed = false;
    try {
        // placement is declared after staging and so is destroyed before it, while the staging
        // object it was given a path from still exists.
        TStagingFolder staging(folder);
        ExtractPackage(packagePath, staging.NewFiles());
        TPlacement placement(folder, staging.KeptFiles());
        placement.PlaceTree(staging.NewFiles());
        // The new item takes the permission bits of the one it replaces, so an
        // updated executable still starts when nobody restarts it now.
        if (!backupPath.empty() && base::IsExistingFile(itemPath) && base::IsExistingFile(backupPath))
            fs::permissions(itemPath, fs::status(backupPath).permissions());
        // Commit comes last because copying the permissions can throw, and a failure there must
        // still count as a failed installation.
        placement.Commit();
        installed = true;
    } catch (const std::exception& failure) {
        // Both staging and placement have been destroyed by the time this handler runs, so the
        // backup is renamed back after their cleanup.
        Log(std::string("Error: ") + failure.what());
        // The previous item comes back as it was; a folder made for it goes.
        if (!backupPath.empty()) fs::rename(backupPath, itemPath, error);
        if (createdItemFolder) fs::remove_all(itemPath, error);
        backupPath.clear();
    }

    if (!backupPath.empty()) MoveBackupAway(backupPath);
    // The package goes whether or not the installation worked, so another attempt downloads it
    // again.
    Log("Cleanup " + packagePath);
    RemoveOwnFile(packagePath);
    return installed;
}

// Moves the replaced item to the temp folder under its backup name. By then the new item is in
// place, so a failure is just logged and the installation still counts.
void TZylWynAppUpdate::MoveBackupAway(const std::string& backupPath) {
    Log("Cleanup " + backupPath);
    const std::string name = backupPath.substr(backupPath.rfind('/') + 1);
    try {
        MoveIntoOwnPlace(backupPath, JoinPath(FEnvironment.Folders.Tmp, name));
    } catch (const std::exception& error) {
        Log(std::string("Error: ") + error.what());
    }
}

// Restarts when the control file listed an application entry and at least one file was installed.
// An OnAppRestart handler takes the place of the question, and with neither handler nor message
// the restart goes ahead unasked.
void TZylWynAppUpdate::HandleRestart() {
    if (!FRequireRestart || !FUpdatedFiles) return;
    bool allow = true;
    if (OnAppRestart) {
        OnAppRestart(allow);
    } else if (!FRestartMessage.empty()) {
        platform::TAlertRequest question;
        question.MessageText = FRestartMessage;
        question.Buttons = {"Yes", "No"};
        allow = platform::Dialogs().RunAlert(question, nullptr).ResponseCode == 1000;
    }
    if (!allow) {
        Log("User cancelled restart");
        return;
    }
    Log("Restarting " + FEnvironment.ExecutablePath +
        (FRestartParams.empty() ? std::string() : " with params: " + FRestartParams));
    // The new process is started before the old one is told to close, so a failed start leaves the
    // user with a running application.
    try {
        RestartApplication(FRestartParams);
    } catch (const std::exception& error) {
        // The running process stays when no new one started.
        Log(std::string("Error: ") + error.what());
        return;
    }
    // The handler replaces Terminate, so ending the old process is then up to it.
    if (OnAppDoClose) {
        OnAppDoClose();
    } else {
        platform::Application().Terminate();
    }
}

void TZylWynAppUpdate::RestartApplication(const std::string& params) const {
    StartDetached(FEnvironment.ExecutablePath, SplitRestartParams(params));
}

}  // namespace corvane::services
