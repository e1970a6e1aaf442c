/*
 * Runs the resource server on real loopback sockets and checks its answers through an HTTP client
 * or a plain socket. Files come from a zip held in memory or from a folder on disk and need no
 * cookie, while the `localfile` routes read and write the disk and ask for the right Host, Origin
 * and access cookie. The fixture starts a fresh server for each of its tests; the cache, port and
 * folder tests build their own, with fixed seeds that make the port draws repeatable. A server has
 * to be started before its port is asked for, and its not-found handler is set before that.
 */
#include "support/ZipFixture.h"

#include "json/Base64.h"
#include "json/Parser.h"
#include "json/PayloadGetters.h"
#include "json/Value.h"
#include "json/Writer.h"
#include "package/ResourceFolder.h"
#include "server/FolderContent.h"
#include "server/ResourceCache.h"
#include "server/ResourceServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace corvane::server {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

const std::string kNotFoundPage = "<html><body><b>404 NOT FOUND</b></body></html>";
const std::string kIndex = "<html>h\xC3\xA9llo</html>";
// The literal is split because `e` is a hex digit: written in one piece, the escape would run on
// and swallow it. The bytes FC and DF are not valid UTF-8, so any conversion on the way would
// show.
const std::string kLatin1 = "Gr\xFC\xDF" "e";

// Holds NUL, CR, LF and the bytes above 127, so a body treated as text somewhere would come back
// changed. The counter is an int because a char could not reach 256 and the loop would not end.
std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

// The zip is built on the first call and shared from then on, which is fine because it is const.
// The entries cover a byte order mark, bytes that are not UTF-8, an empty file, a name without an
// extension and a subfolder.
std::shared_ptr<const std::string> TestPayload() {
    static const auto payload = std::make_shared<const std::string>(test::MakeZip({
        {"index.html", kIndex},
        {"favicon.ico", "not served"},
        {"style.css", "\xEF\xBB\xBF" "body{}"},
        {"latin1.txt", kLatin1},
        {"empty.txt", ""},
        {"image.png", AllByteValues()},
        {"LICENSE", "no extension"},
        {"video.ts", "transport stream"},
        {"icon.svg", "<svg/>"},
        {"lib/app.js", "console.log(1);"},
    }));
    return payload;
}

// A null payload is allowed and gives a source without files: a server on it starts as usual and
// answers 404.
std::shared_ptr<const IContentSource> Archive(std::shared_ptr<const std::string> payload) {
    return std::make_shared<const TResourceCache>(std::move(payload));
}

// A file that can't be opened reads as an empty string, so a test that must tell missing from
// empty has to ask fs::exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // server can read the bytes right away. An existing file is cut to nothing first.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Tries a bind to ::1 with port 0, which lets the system pick a free port. A failure therefore
// speaks of the address or the protocol and not of a port in use.
bool HasIpv6Loopback() {
    const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return bound;
}

// A plain socket bound to `port`; -1 when the port is taken.
int BindPort(int family, int port) {
    const int fd = ::socket(family, SOCK_STREAM, 0);
    int bound = -1;
    if (family == AF_INET6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        // Bound to ::1 and not to the wildcard address, so the IPv4 port of the same number stays
        // free for others.
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    // The socket is handed out already listening, and the caller has to close it. A failure of
    // either call closes it here.
    if (bound == 0 && ::listen(fd, 1) == 0) return fd;
    ::close(fd);
    return -1;
}

class ResourceServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Start, so no request can arrive while the handler is still missing.
        FServer.OnNotFound = [this] { ++FNotFoundCalls; };
        FServer.Start(FGenerator);
        std::string pattern = (fs::temp_directory_path() / "corvane-server-XXXXXX").string();
        // mkdtemp overwrites the six X in place, which is why the pattern is a writable string. If
        // it fails, the test body is skipped and FTempDir stays empty.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FTempDir = pattern;
    }

    void TearDown() override { fs::remove_all(FTempDir); }

    // A client that sends the access cookie, as this server's pages do.
    httplib::Client Client(const std::string& host = "127.0.0.1") const {
        // Reads the port and the token at the time of the call, so a client made before a restart
        // would keep the old port.
        httplib::Client client(host, FServer.Port());
        client.set_default_headers({{"Cookie", AccessCookie(FServer.AccessToken())}});
        return client;
    }

    // Takes the value as an argument so that tests can also send empty, shortened or altered
    // tokens under the right name.
    static std::string AccessCookie(const std::string& value) {
        return std::string(TResourceServer::AccessCookieName) + "=" + value;
    }

    // Reads and writes a file through the local file routes with `headers`:
    // both answer `status`, and only 200 reads or writes anything.
    void ExpectLocalFileRoutes(httplib::Client& client, const httplib::Headers& headers, int status,
                               const std::string& where) const {
        WriteFile(FTempDir / "secret.txt", "secret");
        const auto read = client.Get(LocalFileQuery(FTempDir / "secret.txt"), headers);
        ASSERT_TRUE(read) << where;
        EXPECT_EQ(read->status, status) << where;
        // `c2VjcmV0` is the Base64 of `secret`. The comparison works both ways: the bytes must be
        // in a 200 answer and must not leak into a refusal.
        EXPECT_EQ(read->body.find("c2VjcmV0") != std::string::npos, status == 200) << where;

        const fs::path target = FTempDir / "posted.txt";
        // The tests call this helper once per case with the same target, so a file left by an
        // accepted case would look like a write by a refused one.
        fs::remove(target);
        const auto write = client.Post(LocalFileQuery(target), headers, R"({"Bytes":"QUJD"})", "application/json");
        ASSERT_TRUE(write) << where;
        EXPECT_EQ(write->status, status) << where;
        EXPECT_EQ(fs::exists(target), status == 200) << where;
    }

    // The path goes in unescaped, which suits the plain file names used here. Callers append
    // further parameters with `&`.
    std::string LocalFileQuery(const fs::path& path) const { return "/?localfile=" + path.string(); }

    // Seeded from the system, so the port differs from run to run, unlike in the port tests below.
    std::mt19937 FGenerator{std::random_device{}()};
    TResourceServer FServer{Archive(TestPayload())};
    // Atomic because requests are answered while the test thread waits in its client, so the count
    // is raised on another thread.
    std::atomic<int> FNotFoundCalls = 0;
    fs::path FTempDir;
};

TEST_F(ResourceServerTest, ArchiveFilesAndTheirContentTypes) {
    struct Case {
        std::string path;
        int status;
        std::string contentType;  // empty: no Content-Type header
        std::string body;
    };
    // Names match without regard to case and after percent-decoding: `/LIB/%61pp.js` finds
    // `lib/app.js`. The byte order mark of style.css is dropped, leaving 6 of its 9 bytes, whereas
    // latin1.txt keeps its bytes although the header says utf-8.
    const std::vector<Case> cases{
        {"/favicon.ico", 200, "", ""},  // even though the archive holds one
        {"/", 404, "text/html", kNotFoundPage},
        {"/missing.js", 404, "text/html", kNotFoundPage},
        {"/index.html%0A", 404, "text/html", kNotFoundPage},  // a line break is no way around the archive
        {"/index.html%00.png", 404, "text/html", kNotFoundPage},  // nor is a NUL
        {"/Index.HTML", 200, "text/html; charset=utf-8", kIndex},
        {"/index.html?localfile=", 200, "text/html; charset=utf-8", kIndex},  // empty: archive route
        {"/style.css", 200, "text/css; charset=utf-8", "body{}"},
        {"/latin1.txt", 200, "text/plain; charset=utf-8", kLatin1},
        {"/empty.txt", 200, "text/plain; charset=utf-8", ""},
        {"/image.png", 200, "image/png", AllByteValues()},
        {"/LICENSE", 200, "application/octet-stream", "no extension"},
        {"/video.ts", 200, "video/mp2t", "transport stream"},
        {"/icon.svg", 200, "image/svg+xml", "<svg/>"},
        {"/LIB/%61pp.js", 200, "text/javascript; charset=utf-8", "console.log(1);"},
    };
    auto client = Client();
    // A browser accepts compressed bodies; the files must still arrive as stored.
    const httplib::Headers headers{{"Accept-Encoding", "gzip, deflate, br"}};
    for (const Case& c : cases) {
        const auto result = client.Get(c.path, headers);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path;
        // A missing header reads as an empty string, which is what the favicon row expects.
        EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType) << c.path;
        EXPECT_FALSE(result->has_header("Content-Encoding")) << c.path;
        EXPECT_EQ(result->body, c.body) << c.path;
    }
}

TEST_F(ResourceServerTest, EveryArchiveNotFoundCallsOnNotFound) {
    auto client = Client();
    ASSERT_TRUE(client.Get("/index.html"));
    ASSERT_TRUE(client.Get("/favicon.ico"));
    EXPECT_EQ(FNotFoundCalls, 0);
    // The root has no default page: `/` counts as not found just like an unknown name, which makes
    // two calls in all.
    ASSERT_TRUE(client.Get("/"));
    ASSERT_TRUE(client.Get("/nothing/here.html"));
    EXPECT_EQ(FNotFoundCalls, 2);
}

// Requests other than GET answer 200 with an empty body whether or not the name exists, and they
// don't count as not found. A local file POST without a body must not even create the file.
TEST_F(ResourceServerTest, OtherMethodsAndBodilessPostsAnswerEmpty) {
    auto client = Client();
    std::vector<httplib::Result> results;
    results.push_back(client.Post("/index.html", "x", "text/plain"));
    results.push_back(client.Post("/missing", "x", "text/plain"));
    results.push_back(client.Post(LocalFileQuery(FTempDir / "nothing.bin")));  // no body
    results.push_back(client.Put("/index.html", "x", "text/plain"));
    results.push_back(client.Delete("/index.html"));
    results.push_back(client.Options("/index.html"));
    results.push_back(client.Head("/missing"));
    // The index in a failure message is the position in the list above, counted from 0: 3 is the
    // PUT.
    for (std::size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i]) << i;
        EXPECT_EQ(results[i]->status, 200) << i;
        EXPECT_EQ(results[i]->body, "") << i;
    }
    EXPECT_FALSE(fs::exists(FTempDir / "nothing.bin"));
    EXPECT_EQ(FNotFoundCalls, 0);
}

TEST_F(ResourceServerTest, LocalFileReadAnswersLineBrokenBase64InJson) {
    // 100 bytes make 34 groups of three, the last one holding a single byte, and so 34 * 4 = 136
    // characters with two of padding.
    const std::string hundred(100, '\xA5');
    WriteFile(FTempDir / "hundred.bin", hundred);
    auto client = Client();
    // The parameter is spelled `Guid` here and `guid` below, yet the answer names it `GUID`:
    // parameter names are matched without regard to case.
    const auto result = client.Get(LocalFileQuery(FTempDir / "hundred.bin") + "&Guid=g-1");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    const auto answer = json::Parse(result->body);
    ASSERT_TRUE(answer && answer->isObject()) << result->body;
    // The members are checked by position, so GUID has to come before Bytes.
    ASSERT_EQ(answer->members().size(), 2u);
    EXPECT_EQ(answer->members()[0].name, "GUID");
    EXPECT_EQ(answer->members()[0].value.text(), "g-1");
    EXPECT_EQ(answer->members()[1].name, "Bytes");
    const std::string& bytes = answer->members()[1].value.text();
    // 136 Base64 characters on two lines: 76, CR LF, 60.
    ASSERT_EQ(bytes.size(), 136u + 2u);
    EXPECT_EQ(bytes.find_first_of("\r\n"), 76u);
    EXPECT_EQ(bytes.substr(76, 2), "\r\n");
    EXPECT_EQ(bytes.find_first_of("\r\n", 78), std::string::npos);
    EXPECT_EQ(json::DecodeBase64(bytes), hundred);
}

// Large files are encoded as they are sent, small ones and files that tell no
// size (as under /proc) read whole first; either way the answer is the file.
TEST_F(ResourceServerTest, LocalFileReadAnswersWholeFilesOfEverySize) {
    // 3 MiB divide evenly by three and 7 leaves one byte over, so the encoding ends in padding.
    // Groups or lines broken wrongly between two pieces of the answer would show in the
    // comparison.
    std::string large(3 * 1024 * 1024 + 7, '\0');
    std::mt19937 generator(7);
    for (char& byte : large) byte = static_cast<char>(generator());
    WriteFile(FTempDir / "large.bin", large);
    struct Case {
        fs::path path;
        std::string bytes;  // empty: only checked to be read at all
    };
    // The text under /proc may differ from one read to the next, so it can't be compared with a
    // copy; finding `Name:` proves that something was read despite the missing size.
    const Case cases[] = {{FTempDir / "large.bin", large}, {"/proc/self/status", ""}};
    auto client = Client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = client.Get(LocalFileQuery(c.path) + "&guid=g-2");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        const auto answer = json::Parse(result->body);
        std::string text;
        ASSERT_TRUE(answer && json::GetText(&*answer, "Bytes", text));
        if (c.bytes.empty()) {
            EXPECT_NE(json::DecodeBase64(text).find("Name:"), std::string::npos);
        } else {
            EXPECT_EQ(result->body, json::EncodeBase64Lines(c.bytes, "\\u000d\\u000a", R"({"GUID":"g-2","Bytes":")", "\"}"));
        }
    }
}

TEST_F(ResourceServerTest, LocalFileReadWithoutGuidAndOfAnEmptyFile) {
    WriteFile(FTempDir / "empty.bin", "");
    auto client = Client();
    const auto result = client.Get("/?LOCALFILE=" + (FTempDir / "empty.bin").string());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // Both members are present even when they have nothing to hold, so a page can read them
    // without asking whether they exist.
    EXPECT_EQ(result->body, R"({"GUID":"","Bytes":""})");
}

// A failed read or write puts the path into the body, and for a missing file the system's own
// error text too. These errors are answers of the local file routes, so the not-found handler
// stays silent.
TEST_F(ResourceServerTest, LocalFileErrorsAnswer500WithTheMessage) {
    auto client = Client();
    const fs::path missing = FTempDir / "missing.bin";
    const auto read = client.Get(LocalFileQuery(missing));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 500);
    EXPECT_NE(read->body.find(missing.string()), std::string::npos) << read->body;
    EXPECT_NE(read->body.find("No such file or directory"), std::string::npos) << read->body;

    // A folder exists but has no bytes to read, and it must be an error and not an empty file.
    const auto directory = client.Get(LocalFileQuery(FTempDir));
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->status, 500);

    // The parent folder is missing too: a write doesn't create folders on its way.
    const fs::path unwritable = FTempDir / "no-such-dir" / "out.bin";
    const auto write = client.Post(LocalFileQuery(unwritable), R"({"Bytes":"QUJD"})", "application/json");
    ASSERT_TRUE(write);
    EXPECT_EQ(write->status, 500);
    EXPECT_NE(write->body.find(unwritable.string()), std::string::npos) << write->body;
    EXPECT_EQ(FNotFoundCalls, 0);
}

// The body as the page writes it: the line breaks of the Base64 escaped.
std::string BytesBody(const std::string& base64) {
    json::Value body = json::Value::MakeObject();
    body.add("GUID", json::Value::String("g"));
    body.add("Bytes", json::Value::String(base64));
    return json::WriteAscii(body);
}

// The status can't tell a page whether anything was written, as each of these bodies gets 200 and
// an empty answer. What counts is the file afterwards: it is replaced when Bytes decodes to at
// least one byte and otherwise keeps its old content.
TEST_F(ResourceServerTest, LocalFileWriteOnlyWhenBytesDecodeToSomething) {
    const std::string written = AllByteValues();
    struct Case {
        std::string body;
        std::string fileAfter;
    };
    const std::vector<Case> cases{
        {BytesBody(json::EncodeBase64Lines(written)), written},
        {R"({"Bytes":"QUJD"})", "ABC"},
        {R"({"Bytes":""})", "old"},
        {R"({"Bytes":"===="})", "old"},  // decodes to nothing
        {R"({"GUID":"g"})", "old"},
        {R"({"Bytes":null})", "old"},
        {"Bytes=QUJD", "old"},  // not JSON
        {R"(["QUJD"])", "old"},
    };
    auto client = Client();
    const fs::path target = FTempDir / "target.bin";
    for (const Case& c : cases) {
        // Put back before each case, so `old` afterwards means untouched and not merely unchanged
        // since the case before.
        WriteFile(target, "old");
        const auto result = client.Post(LocalFileQuery(target), c.body, "application/json");
        ASSERT_TRUE(result) << c.body;
        EXPECT_EQ(result->status, 200) << c.body;
        EXPECT_EQ(result->body, "") << c.body;
        EXPECT_EQ(ReadFile(target), c.fileAfter) << c.body;
    }
}

// Host has to name a loopback address or localhost, in any case of letters, together with this
// server's port. Origin may be missing; if sent, it needs the http scheme, a loopback name and the
// same port, but not the same name as Host. The client sends the right cookie throughout, so these
// two headers alone decide.
TEST_F(ResourceServerTest, LocalFileRoutesAnswerOnlyThisServersPages) {
    const std::string port = std::to_string(FServer.Port());
    // A valid port that is not the server's: the next one up, or 1024 when the next would be 65536
    // and out of range.
    const std::string other = std::to_string(FServer.Port() == 65535 ? 1024 : FServer.Port() + 1);
    struct Case {
        httplib::Headers headers;
        int status;
    };
    const std::vector<Case> cases{
        {{{"Host", "127.0.0.1:" + port}}, 200},
        {{{"Host", "localhost:" + port}}, 200},
        {{{"Host", "LocalHost:" + port}}, 200},
        {{{"Host", "[::1]:" + port}, {"Origin", "http://[::1]:" + port}}, 200},
        {{{"Host", "127.0.0.1:" + port}, {"Origin", "http://localhost:" + port}}, 200},
        {{{"Host", "127.0.0.1:" + port}, {"Origin", "http://127.0.0.1:" + port}}, 200},
        {{{"Host", "evil.example:" + port}}, 403},
        {{{"Host", "127.0.0.1"}}, 403},
        {{{"Host", "127.0.0.1:" + other}}, 403},
        {{{"Host", "127.0.0.1:" + port}, {"Origin", "http://evil.example"}}, 403},
        {{{"Host", "127.0.0.1:" + port}, {"Origin", "null"}}, 403},
        {{{"Host", "127.0.0.1:" + port}, {"Origin", "https://127.0.0.1:" + port}}, 403},
        {{{"Host", "127.0.0.1:" + port}, {"Origin", "http://127.0.0.1:" + other}}, 403},
    };
    auto client = Client();
    for (const Case& c : cases) {
        // The headers are sorted by name, so the first value is Host and the last is Origin. With
        // Host alone the same value appears twice.
        const std::string where = c.headers.begin()->second + " / " + c.headers.rbegin()->second;
        ExpectLocalFileRoutes(client, c.headers, c.status, where);
    }
    // The archive answers every loopback client whatever it names.
    const auto archive = client.Get("/index.html", {{"Host", "evil.example"}, {"Origin", "http://evil.example"}});
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->status, 200);
}

// The token has to match in full: one wrong digit, one digit short and one digit too many are all
// refused, as is the right value under another name. Other cookies around it do no harm.
TEST_F(ResourceServerTest, LocalFileRoutesAnswerOnlyRequestsWithTheAccessCookie) {
    const std::string token = FServer.AccessToken();
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    // The token exists before Start, and two servers in one process don't share it.
    EXPECT_NE(TResourceServer(Archive(nullptr)).AccessToken(), token);
    std::string oneDigitWrong = token;
    // Swaps the last digit for another hex digit, so length and alphabet stay right and just the
    // value is wrong.
    oneDigitWrong.back() = oneDigitWrong.back() == '0' ? '1' : '0';
    struct Case {
        std::string cookie;  // empty: no Cookie header
        int status;
    };
    const std::vector<Case> cases{
        {"", 403},
        {"other=" + token, 403},
        {AccessCookie(""), 403},
        {AccessCookie(oneDigitWrong), 403},
        {AccessCookie(token.substr(0, 31)), 403},
        {AccessCookie(token + "0"), 403},
        {"a=1; " + AccessCookie(token) + "; b=2", 200},
    };
    // A local process that found the port, with every header right but the cookie.
    httplib::Client client("127.0.0.1", FServer.Port());
    const std::string port = std::to_string(FServer.Port());
    for (const Case& c : cases) {
        httplib::Headers headers{{"Host", "127.0.0.1:" + port}, {"Origin", "http://127.0.0.1:" + port}};
        // No Cookie header at all is a different case from an empty cookie value, which has its
        // own row.
        if (!c.cookie.empty()) headers.emplace("Cookie", c.cookie);
        ExpectLocalFileRoutes(client, headers, c.status, "cookie: " + c.cookie);
    }
}

TEST_F(ResourceServerTest, BothLoopbackAddressesReachTheServer) {
    std::vector<std::string> hosts{"127.0.0.1", "localhost"};
    if (HasIpv6Loopback()) hosts.push_back("::1");
    for (const std::string& host : hosts) {
        auto client = Client(host);
        const auto result = client.Get("/index.html");
        ASSERT_TRUE(result) << host;
        EXPECT_EQ(result->body, kIndex) << host;
    }
    // Skips at the end and not at the start, so the IPv4 names are checked on machines without
    // IPv6 too.
    if (!HasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
}

TEST_F(ResourceServerTest, ServesManyClientsAtOnce) {
    constexpr int kClients = 24;  // more than a web view keeps open
    constexpr int kRequests = 40;
    std::atomic<int> good = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            auto client = Client();
            client.set_keep_alive(true);
            for (int n = 0; n < kRequests; ++n) {
                // Neighbouring clients ask for different files in the same round, and each client
                // switches with every request, so an answer sent to the wrong connection would
                // have the wrong body.
                const bool image = (i + n) % 2 == 0;
                const auto result = client.Get(image ? "/image.png" : "/index.html");
                // The threads just count, and the one assertion comes after the join: 24 * 40 =
                // 960 good answers, with a lost connection counting as a miss.
                if (result && result->status == 200 && result->body == (image ? AllByteValues() : kIndex)) ++good;
            }
        });
    }
    for (auto& client : clients) client.join();
    EXPECT_EQ(good, kClients * kRequests);
}

// What a client saw of one answer.
struct TAnswer {
    int status = 0;  // 0: no answer
    std::string contentType;
    std::string body;
    friend bool operator==(const TAnswer&, const TAnswer&) = default;
};

// A failed request gives status 0, which no HTTP answer carries, so callers can compare without
// checking for a missing result first.
TAnswer Fetch(httplib::Client& client, const std::string& path) {
    const auto result = client.Get(path);
    if (!result) return {};
    return {result->status, result->get_header_value("Content-Type"), result->body};
}

// The first request for a file is the one that reads it from the zip. Both files are large, so
// that the other clients arrive while this is still going on; none may get a part of the body or
// the script with its byte order mark.
TEST(ResourceServerCacheTest, ConcurrentFirstRequestsGetIdenticalFullBodies) {
    std::string script = "\xEF\xBB\xBF";
    while (script.size() < 2 * 1024 * 1024) script += "const caf\xC3\xA9" + std::to_string(script.size()) + " = 1;\n";
    std::string image;
    std::mt19937 bytes(9);
    while (image.size() < 1024 * 1024) image.push_back(static_cast<char>(bytes()));
    TResourceServer server(Archive(std::make_shared<const std::string>(test::MakeZip({{"app.js", script}, {"image.png", image}}))));
    std::mt19937 generator(5);
    server.Start(generator);

    // Every client asks at once, so that all of them wait on the one first read.
    constexpr int kClients = 24;
    // Sized in advance, so each thread writes to its own element and needs no lock.
    std::vector<TAnswer> answers(kClients);
    std::latch start(kClients);
    std::vector<std::jthread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", server.Port());
            // Holds each thread until the last of the 24 has arrived. The count has to equal the
            // number of threads, or they would wait forever.
            start.arrive_and_wait();
            answers[i] = Fetch(client, i % 2 ? "/App.JS" : "/image.png");
        });
    }
    // Destroying a jthread joins it, so after this line the answers are complete and can be read.
    clients.clear();

    for (int i = 0; i < kClients; ++i) {
        const TAnswer& answer = answers[i];
        EXPECT_EQ(answer.status, 200) << i;
        if (i % 2) {
            EXPECT_EQ(answer.contentType, "text/javascript; charset=utf-8") << i;
            // The first 3 bytes are the mark that is not sent. EXPECT_TRUE keeps a failure from
            // printing megabytes of body; the sizes are shown instead.
            EXPECT_TRUE(answer.body == script.substr(3)) << i << ": " << answer.body.size() << " bytes";
        } else {
            EXPECT_EQ(answer.contentType, "image/png") << i;
            EXPECT_TRUE(answer.body == image) << i << ": " << answer.body.size() << " bytes";
        }
    }
}

TEST(ResourceServerCacheTest, ServesEveryEntryOfALargeArchive) {
    constexpr int kEntries = 300;
    const std::vector<std::pair<std::string, std::string>> kinds{
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"}, {".png", "image/png"},
        {".css", "text/css; charset=utf-8"},   {"", "application/octet-stream"},
    };
    std::vector<test::TZipEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
        // Entry 8 becomes `dir1/File8.css`, since 8 % 7 is 1 and 8 % 5 is 3, followed by 104 times
        // `x` in its content. Name, type and length thus depend on the number, and a mix-up of two
        // entries shows.
        entries.push_back({"dir" + std::to_string(i % 7) + "/File" + std::to_string(i) + kinds[i % kinds.size()].first,
                             "entry " + std::to_string(i) + std::string(i * 13, 'x')});
    }
    std::atomic<int> notFound = 0;
    TResourceServer server(Archive(std::make_shared<const std::string>(test::MakeZip(entries))));
    server.OnNotFound = [&] { ++notFound; };
    std::mt19937 generator(6);
    server.Start(generator);
    httplib::Client client("127.0.0.1", server.Port());
    client.set_keep_alive(true);

    // Backwards, and every other name upper-cased: neither order nor case finds them.
    for (int i = kEntries - 1; i >= 0; --i) {
        std::string path = "/" + entries[i].Name;
        // The lambda takes an unsigned char because toupper is undefined for negative values.
        if (i % 2) std::ranges::transform(path, path.begin(), [](unsigned char c) { return std::toupper(c); });
        const TAnswer answer = Fetch(client, path);
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_EQ(answer.contentType, kinds[i % kinds.size()].second) << path;
        EXPECT_EQ(answer.body, entries[i].Content) << path;
    }
    // Near misses: a shortened extension, the wrong folder, no folder, and the folder itself with
    // and without its slash. File0 lies in dir0, so a match by file name alone would be caught.
    for (const std::string path : {"/dir0/File0.htm", "/dir1/File0.html", "/File0.html", "/dir0/", "/dir0"}) {
        EXPECT_EQ(Fetch(client, path).status, 404) << path;
    }
    // One call for each of the five misses above and none for the 300 files found before.
    EXPECT_EQ(notFound, 5);
}

TEST(ResourceServerPortTest, TakenPortsAreDrawnAgain) {
    TResourceServer first(Archive(TestPayload()));
    std::mt19937 firstGenerator(7);
    first.Start(firstGenerator);
    const int port = first.Port();
    EXPECT_GE(port, 1024);
    EXPECT_LE(port, 65535);

    // Same seed, same first draw: the second server must not share the port.
    TResourceServer second(Archive(nullptr));
    std::mt19937 secondGenerator(7);
    second.Start(secondGenerator);
    EXPECT_NE(second.Port(), port);
    httplib::Client client("127.0.0.1", second.Port());
    const auto result = client.Get("/index.html");
    ASSERT_TRUE(result);
    // The first server would answer 200 here, so the 404 also proves which of the two was reached.
    EXPECT_EQ(result->status, 404);  // the second server's empty payload
}

// A port is good only if both loopback addresses can have it. The probe finds out which port this
// seed leads to, and the test then takes it for IPv6 alone, so the IPv4 bind of the same draw can
// succeed before the IPv6 one fails.
TEST(ResourceServerPortTest, TakenIpv6PortFailsTheDrawAndReleasesIpv4) {
    if (!HasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    TResourceServer probe(Archive(nullptr));
    std::mt19937 probeGenerator(11);
    probe.Start(probeGenerator);
    const int port = probe.Port();
    // Frees the port, which would otherwise be in use when the test tries to take its IPv6 side.
    probe.Stop();

    const int taken = BindPort(AF_INET6, port);
    ASSERT_GE(taken, 0);
    TResourceServer server(Archive(nullptr));
    std::mt19937 generator(11);
    server.Start(generator);
    EXPECT_NE(server.Port(), port);
    // Binding the IPv4 side works only if the server let go of it before it drew again.
    const int ipv4 = BindPort(AF_INET, port);
    EXPECT_GE(ipv4, 0) << "the IPv4 socket of the failed draw is still bound";
    if (ipv4 >= 0) ::close(ipv4);
    ::close(taken);
}

TEST(ResourceServerPortTest, StartAgainMovesToANewPortAndStopCloses) {
    TResourceServer server(Archive(TestPayload()));
    std::mt19937 generator(3);
    server.Start(generator);
    const int firstPort = server.Port();
    // Started again without a Stop in between: the server has to give up the old port by itself.
    // The same generator goes on, so this is a later draw and not a repeat of the first.
    server.Start(generator);
    const int secondPort = server.Port();
    httplib::Client client("127.0.0.1", secondPort);
    ASSERT_TRUE(client.Get("/index.html"));
    // Two draws may give the same number, and then there is no old port left to find closed.
    if (firstPort != secondPort) {
        httplib::Client old("127.0.0.1", firstPort);
        EXPECT_FALSE(old.Get("/index.html"));
    }
    server.Stop();
    httplib::Client stopped("127.0.0.1", secondPort);
    EXPECT_FALSE(stopped.Get("/index.html"));
    server.Stop();  // stopping twice is harmless
}

TEST(ResourceServerPortTest, StopClosesIdleKeepAliveConnections) {
    TResourceServer server(Archive(TestPayload()));
    std::mt19937 generator(13);
    server.Start(generator);
    // A plain socket keeps the connection open after the answer and shows the moment the server
    // closes it.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // HTTP/1.1 keeps a connection open unless one side says otherwise, and this request says
    // nothing.
    const std::string request = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(client, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    std::string answer;
    char buffer[4096];
    // One recv may return just a part of the answer, so the pieces are joined until the whole page
    // is in. A connection closed early ends the test instead of looping.
    while (answer.find(kIndex) == std::string::npos) {
        const ssize_t received = ::recv(client, buffer, sizeof buffer, 0);
        ASSERT_GT(received, 0) << answer;
        answer.append(buffer, static_cast<std::size_t>(received));
    }
    EXPECT_EQ(answer.find("Connection: close"), std::string::npos) << answer;

    // The connection now waits for its next request; stopping must not.
    server.Stop();
    // 0 is an orderly close and -1 a reset; either will do. On a connection left open this call
    // would block.
    EXPECT_LE(::recv(client, buffer, sizeof buffer, 0), 0);
    ::close(client);
}

// An application's folder, served while it is developed: each request reads
// the file as it is now, with the archive's content types and not-found page.
TEST(ResourceServerFolderTest, ServesTheFolderAsItIsNow) {
    std::string pattern = (fs::temp_directory_path() / "corvane-folder-server-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directory(root / "app");
    WriteFile(root / "app/index.html", "\xEF\xBB\xBF<html>first");
    WriteFile(root / "secret.txt", "outside");
    // The link lies inside the served folder but leads out of it, so it has to be answered like a
    // missing file.
    fs::create_symlink(root / "secret.txt", root / "app/link.txt");
    TResourceServer server(
        std::make_shared<const TFolderContent>(std::make_shared<const package::TResourceFolder>(root / "app")));
    std::mt19937 generator(11);
    server.Start(generator);
    httplib::Client client("127.0.0.1", server.Port());

    EXPECT_EQ(Fetch(client, "/Index.html"), (TAnswer{200, "text/html; charset=utf-8", "<html>first"}));
    // Changed while the server runs: the next request must see the new text, so no earlier answer
    // may be kept. The first version also shows that the byte order mark is dropped for folders as
    // for archives.
    WriteFile(root / "app/index.html", "<html>second");
    EXPECT_EQ(Fetch(client, "/index.html"), (TAnswer{200, "text/html; charset=utf-8", "<html>second"}));
    for (const char* path : {"/link.txt", "/missing.js"})
        EXPECT_EQ(Fetch(client, path), (TAnswer{404, "text/html", kNotFoundPage})) << path;
    server.Stop();
    fs::remove_all(root);
}

}  // namespace
}  // namespace corvane::server
