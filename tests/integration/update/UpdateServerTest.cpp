/*
 * Runs the real updater with its curl downloader against an HTTP server in the test process. A
 * test fills `files` with answers by name, calls Install to post the install message, and then
 * compares the outcome message, the files below app and the log. The server already runs when
 * SetUp returns, and its threads read `files` without a lock, so answers have to be in place
 * before Install. A test that needs a public key calls MakeUpdater first, because Install
 * otherwise creates an updater without one and keeps it for later calls.
 */
#include "base/FileIo.h"
#include "bridge/Protocol.h"
#include "json/Base64.h"
#include "json/Parser.h"
#include "services/update/AppUpdate.h"
#include "services/update/PackageVerifier.h"
#include "services/update/UpdateHandlers.h"
#include "support/PageFixture.h"
#include "support/ZipFixture.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

// The updater with libcurl against a loopback server of the test, checking
// what ends up on disk.
namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// The members are public because the Setup functions of TRefusalCase and ServeWithDigest reach
// into the fixture from outside the class.
class UpdateServerTest : public PageFixture {
public:
    void SetUp() override {
        PageFixture::SetUp();
        fs::create_directories(dir / "app");
        fs::create_directories(dir / "tmp");
        std::ofstream(PathOf("app/data.bin")) << "old";
        // One route takes every GET; its capture is the path without the leading slash, so
        // "/data.zip" looks up "data.zip". The authorization check comes before the lookup, so
        // without credentials a missing name answers 401 too, not 404.
        server.Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            if (!requiredAuthorization.empty() && request.get_header_value("Authorization") != requiredAuthorization) {
                response.status = 401;
                response.set_content("denied", "text/plain");
                return;
            }
            const auto found = files.find(request.matches[1].str());
            if (found == files.end()) {
                response.status = 404;
                // The error body has the form of a control file, so only the status tells a
                // missing file from a served one.
                response.set_content("[update_linux]\nnewchecksum=1\n", "text/plain");
                return;
            }
            found->second(response);
        });
        // Binding happens before the thread starts, so the port is known when a test builds its
        // first Url.
        port = server.bind_to_any_port("127.0.0.1");
        // SetUp waits until the server reports that it runs: a request sent earlier could go
        // unanswered, and a stop() before that point would not end the listening loop that
        // TearDown joins.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    void TearDown() override {
        // stop() makes the listening call return, which lets the join finish. Both must come
        // before the members go, since the thread uses `server` and destroying a joinable
        // std::thread ends the process.
        server.stop();
        thread.join();
        PageFixture::TearDown();
    }

    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + name; }

    // The closure holds its own copy of the body, because it runs later on a server thread.
    // Serving a name again replaces its earlier answer.
    void Serve(const std::string& name, const std::string& body) {
        files[name] = [body](httplib::Response& response) { response.set_content(body, "application/octet-stream"); };
    }

    // A control file with one entry that always replaces app/data.bin from data.zip.
    void ServeControl(const std::string& extraKeys = "") {
        // The package goes into the app folder by a relative name, while the version check names
        // the same file through {APP}. `extraKeys` lands at the end of the [file1_linux] section,
        // so it has to consist of whole key=value lines.
        Serve("update.ini", "[update_linux]\nlocalversion={APP}/data.bin\nnewchecksum=17\n[files_linux]\ncount=1\n"
                            "[file1_linux]\nurl=" + Url("data.zip") + "\nlocalversion=data.bin\n" + extraKeys);
    }

    // Tests that pass a key publish a signature as data.zip.sig; the installing test without one
    // publishes data.zip.sha256 instead. Calling this again replaces the updater.
    void MakeUpdater(const std::string& publicKey = "") {
        services::TUpdateEnvironment environment;
        environment.ExecutablePath = PathOf("app/corvane-demo");
        // The updater gets folders below the fixture's own directory, which is why the tests find
        // its log and the saved old file under tmp.
        environment.Folders = {PathOf("app"), PathOf("tmp"), PathOf("docs"), dir.string()};
        environment.PublicKey = publicKey;
        updater = std::make_unique<services::TZylWynAppUpdate>(services::CreateCurlDownloader(), environment);
    }

    // Sends 106 and gives the outcome message.
    std::string Install(const std::string& extra = "") {
        // The updater is kept between calls, so a second Install in one test goes through the same
        // object.
        if (!updater) MakeUpdater();
        // `extra` is spliced in after the last member and therefore starts with a comma, as in `,
        // "Username": "me"`.
        const auto data = json::Parse(R"({"URL": ")" + Url("update.ini") + R"(", "Enable": true)" + extra + "}");
        services::DoHandleAutoUpdate(*updater, *connector, bridge::NM_UPDATE_INSTALL, *data);
        NextTurn();
        const auto sent = TakeSent();
        // Only the last message counts as the outcome. When nothing was sent, the empty string
        // fails the comparison instead of back() being called on an empty vector.
        return sent.empty() ? std::string() : sent.back();
    }

    std::string Log() { return base::ReadWholeFile(PathOf("tmp/appupdate.log")); }

    // Every entry below the test folder except the temporary folder's.
    std::vector<std::string> AppFiles() {
        // Folders are listed as well as files, so an empty folder or a temporary file left in app
        // by an install fails the exact comparisons.
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir / "app"))
            names.push_back(fs::relative(entry.path(), dir).string());
        // Directory iteration has no defined order, while ElementsAre compares position by
        // position.
        std::ranges::sort(names);
        return names;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Keyed by the path without its leading slash; a name that is absent answers 404.
    std::map<std::string, std::function<void(httplib::Response&)>> files;
    // Compared with the whole header value, scheme included; while it is empty, requests need no
    // credentials.
    std::string requiredAuthorization;
    std::unique_ptr<services::TZylWynAppUpdate> updater;
};

// The counts are of entries in the control file. An entry whose package cannot be fetched or is
// refused counts as failed, while a control file that cannot be fetched leaves both counts at 0.
const std::string Installed = Message(1102, R"({"Installed":1,"Failed":0})");
const std::string Refused = Message(1102, R"({"Installed":0,"Failed":1})");

TEST_F(UpdateServerTest, SignedPackageInstalls) {
    // A mode unlike the usual one for new files, so the check further down shows that the
    // replacement takes over the mode of the file it replaces.
    fs::permissions(PathOf("app/data.bin"), fs::perms(0750));
    const services::TKeyPair keys = services::GenerateEd25519KeyPair();
    const std::string package = MakeZip({{"data.bin", "new"}, {"extra/readme.txt", "hello"}});
    ServeControl();
    Serve("data.zip", package);
    Serve("data.zip.sig", services::SignEd25519(package, keys.SecretKey));
    MakeUpdater(keys.PublicKey);
    EXPECT_EQ(Install(), Installed);
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/data.bin")), "new");
    EXPECT_EQ(fs::status(PathOf("app/data.bin")).permissions(), fs::perms(0750));
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/extra/readme.txt")), "hello");
    // The replaced file is kept in tmp with an underscore before its extension: data.bin becomes
    // data_.bin.
    EXPECT_EQ(base::ReadWholeFile(PathOf("tmp/data_.bin")), "old");
    EXPECT_THAT(AppFiles(), testing::ElementsAre("app/data.bin", "app/extra", "app/extra/readme.txt"));
}

TEST_F(UpdateServerTest, TamperedPackageDoesNotInstall) {
    const services::TKeyPair keys = services::GenerateEd25519KeyPair();
    const std::string package = MakeZip({{"data.bin", "new"}});
    ServeControl();
    // The signature is genuine and the key matches, but it was made over `package`, not over the
    // bytes served here. Only the content can make the verification fail.
    Serve("data.zip", MakeZip({{"data.bin", "evil"}}));
    Serve("data.zip.sig", services::SignEd25519(package, keys.SecretKey));
    MakeUpdater(keys.PublicKey);
    EXPECT_EQ(Install(), Refused);
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/data.bin")), "old");
    EXPECT_THAT(AppFiles(), testing::ElementsAre("app/data.bin"));
    EXPECT_THAT(Log(), testing::HasSubstr(": the signature does not verify\n"));
}

TEST_F(UpdateServerTest, PublishedDigestAndBasicAuthentication) {
    const std::string package = MakeZip({{"data.bin", "new"}});
    requiredAuthorization = "Basic " + json::EncodeBase64Line("me:s3cret");
    ServeControl();
    Serve("data.zip", package);
    // The layout sha256sum prints, with the file name after the digest. ServeWithDigest publishes
    // the bare digest, so the tests cover both forms.
    Serve("data.zip.sha256", services::Sha256Hex(package) + "  data.zip\n");

    EXPECT_EQ(Install(), Message(1102, R"({"Installed":0,"Failed":0})"));  // no credentials: 401
    EXPECT_THAT(Log(), testing::HasSubstr(": Download status: 401\n"));
    // The route asks for the header on each request, so this passes only if the credentials go
    // along with the control file, the package and the digest alike.
    EXPECT_EQ(Install(R"(, "Username": "me", "Password": "s3cret")"), Installed);
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/data.bin")), "new");
    // The log is searched after the successful install, so the messages of an install with a
    // password are covered.
    EXPECT_THAT(Log(), testing::Not(testing::HasSubstr("s3cret")));
}

// Each of these leaves the installed files exactly as they were.
struct TRefusalCase {
    const char* Name;
    // Runs after ServeControl, so a case only adds the package and its digest, or leaves them out.
    std::function<void(UpdateServerTest&)> Setup;
    const char* Reason;
};

// WithParamInterface rather than TestWithParam, since UpdateServerTest already brings in
// testing::Test and a second copy of that base would be ambiguous.
class UpdateRefusalTest : public UpdateServerTest, public testing::WithParamInterface<TRefusalCase> {};

TEST_P(UpdateRefusalTest, NothingChanges) {
    ServeControl();
    GetParam().Setup(*this);
    EXPECT_EQ(Install(), Refused);
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/data.bin")), "old");
    EXPECT_THAT(AppFiles(), testing::ElementsAre("app/data.bin"));
    // Where "../evil.txt" would land when unpacked from app: one level up, in `dir`.
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    // A refused package must not stay behind in the temporary folder either.
    EXPECT_FALSE(fs::exists(PathOf("tmp/data.zip")));
    EXPECT_THAT(Log(), testing::HasSubstr(GetParam().Reason));
}

// The digest matches the package, so it gets past that check and the refusal has to come from the
// archive itself.
void ServeWithDigest(UpdateServerTest& test, const std::string& package) {
    test.Serve("data.zip", package);
    test.Serve("data.zip.sha256", services::Sha256Hex(package));
}

// The first four cases fail at the download or the digest, the last four on the content of a
// package whose digest is right. The name of a case becomes part of the test name, so it may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Packages, UpdateRefusalTest,
    testing::Values(
        TRefusalCase{"NotFound", [](UpdateServerTest&) {}, ": Download status: 404\n"},
        TRefusalCase{"NoDigest", [](UpdateServerTest& t) { t.Serve("data.zip", MakeZip({{"data.bin", "new"}})); },
                     "no SHA-256 digest is published for it\n"},
        TRefusalCase{"WrongDigest",
                     [](UpdateServerTest& t) {
                         t.Serve("data.zip", MakeZip({{"data.bin", "new"}}));
                         // A well-formed digest of other bytes, so the mismatch is what fails and
                         // not the parsing.
                         t.Serve("data.zip.sha256", services::Sha256Hex("other"));
                     },
                     "its SHA-256 digest does not match\n"},
        TRefusalCase{"StopsMidDownload",
                     [](UpdateServerTest& t) {
                         t.files["data.zip"] = [](httplib::Response& response) {
                             response.set_content_provider(100000, "application/zip",
                                                           [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                                               // The first call, at offset 0, sends 5000 of the
                                                               // 100000 bytes announced. The next comes with offset
                                                               // 5000, and returning false breaks off the
                                                               // connection. The client has seen a 200 by then, yet
                                                               // the log must report status 0.
                                                               if (offset > 0) return false;
                                                               sink.write(std::string(5000, 'x').data(), 5000);
                                                               return true;
                                                           });
                         };
                     },
                     ": Download status: 0\n"},
        TRefusalCase{"EntryLeavesTheFolder",
                     [](UpdateServerTest& t) {
                         // The harmless entry comes first, so the test also shows that nothing of
                         // a package is installed when a later entry is refused.
                         ServeWithDigest(t, MakeZip({{"data.bin", "new"}, {"../evil.txt", "x"}}));
                     },
                     "leaves the extraction folder\n"},
        TRefusalCase{"AbsoluteEntry",
                     [](UpdateServerTest& t) { ServeWithDigest(t, MakeZip({{"data.bin", "new"}, {"/tmp/evil", "x"}})); },
                     "has an absolute path\n"},
        TRefusalCase{"ZipBomb",
                     [](UpdateServerTest& t) {
                         // 8 << 20 is 8388608 zero bytes. Deflate shrinks such a run about a
                         // thousandfold, to some 8 KB, far past the ratio of 100.
                         ServeWithDigest(t, MakeZip({{"data.bin", "new"}, {"zeros", std::string(8 << 20, '\0')}}));
                     },
                     "expands to more than 100 times its size\n"},
        TRefusalCase{"NotAZip", [](UpdateServerTest& t) { ServeWithDigest(t, "this is no archive"); },
                     "the package is not a readable ZIP archive\n"}),
    [](const testing::TestParamInfo<TRefusalCase>& info) { return info.param.Name; });

TEST_F(UpdateServerTest, MissingFolderItemIsCreatedAndFilledOrLeftAbsent) {
    Serve("update.ini", "[update_linux]\nlocalversion={APP}/data.bin\nnewchecksum=17\n[files_linux]\ncount=2\n"
                        "[file1_linux]\nurl=" + Url("bad.zip") + "\nlocalversion=plugins\n"
                        "[file2_linux]\nurl=" + Url("good.zip") + "\nlocalversion=skins\n");
    // Unpacked into app/plugins, "../../x" would end up beside app, in `dir`. Its first entry is
    // harmless, so a partly filled folder would show.
    const std::string bad = MakeZip({{"a.txt", "a"}, {"../../x", "x"}});
    const std::string good = MakeZip({{"dark/style.css", "body{}"}});
    Serve("bad.zip", bad);
    Serve("bad.zip.sha256", services::Sha256Hex(bad));
    Serve("good.zip", good);
    Serve("good.zip.sha256", services::Sha256Hex(good));
    // The bad item comes first, and its failure must not keep the second from being installed.
    EXPECT_EQ(Install(), Message(1102, R"({"Installed":1,"Failed":1})"));
    // app/plugins must be missing altogether, not just empty; app/skins is created with the
    // subfolder from the archive.
    EXPECT_THAT(AppFiles(), testing::ElementsAre("app/data.bin", "app/skins", "app/skins/dark", "app/skins/dark/style.css"));
}

}  // namespace
}  // namespace corvane::test
