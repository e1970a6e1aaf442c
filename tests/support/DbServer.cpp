/*
 * Starts PostgreSQL, Firebird or MariaDB on a loopback port for the tests and removes it when the
 * process ends. Shared creates a server at the first request for an engine and hands out the same
 * one afterwards. Each Start function writes the files its engine needs, prepares the data through
 * RunAs, launches the daemon through RunAs as well and waits with WaitUntil until it answers.
 * FRoot, FPort and FStopSignal have to be set before the daemon starts, since the command line and
 * the signal for the death of the parent are built from them.
 */
#include "support/DbServer.h"

#include "support/CupsServer.h"
#include "support/Environment.h"

#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace corvane::test {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The unprivileged account servers run as when the tests run as root.
constexpr const char* ServerUser = "nobody";

// Port 0 in the zeroed address lets the kernel choose. getsockname then tells which port it was,
// and it has to be asked before the socket is closed.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        throw std::runtime_error("no free TCP port on 127.0.0.1");
    }
    close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// For probes that are expected to fail while a server starts: RunProgram's exception becomes a
// plain false that WaitUntil can poll.
bool Succeeds(const std::vector<std::string>& argv) {
    try {
        RunProgram(argv);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

fs::path PostgresBin() {
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql")) {
        // The folder holds one subfolder per version. One without the server program, as a
        // client-only package leaves it, is passed over.
        if (fs::exists(entry.path() / "bin/postgres")) return entry.path() / "bin";
    }
    throw std::runtime_error("PostgreSQL is not installed (scripts/install-deps installs it)");
}

// Created at first use and destroyed at normal process exit, which runs each server's destructor.
std::map<std::string, std::unique_ptr<TDbServer>>& Servers() {
    static std::map<std::string, std::unique_ptr<TDbServer>> servers;
    return servers;
}

}  // namespace

TDbServer& TDbServer::Shared(const std::string& engine) {
    // The lookup inserts a null entry for a new engine. It is filled only after a successful
    // start, so after a failure the next call tries again.
    auto& server = Servers()[engine];
    if (server) return *server;
    std::unique_ptr<TDbServer> started(new TDbServer);
    started->FRoot = fs::temp_directory_path() / ("corvane-" + engine + "-" + std::to_string(getpid()));
    // Process ids are reused, so a folder of this name may be left from an earlier run.
    fs::remove_all(started->FRoot);
    fs::create_directories(started->FRoot);
    started->FPort = FreePort();
    if (engine == "PG") {
        started->StartPostgres();
    } else if (engine == "FB") {
        started->StartFirebird();
    } else if (engine == "MySQL") {
        started->StartMariaDb();
    } else {
        throw std::runtime_error("no test server for " + engine);
    }
    // Stored only once the server answers. If starting throws, `started` is destroyed instead, and
    // its folder with it.
    server = std::move(started);
    return *server;
}

TDbServer::~TDbServer() {
    Stop();
    // The overload with an error code, since an exception must not leave a destructor.
    std::error_code ignored;
    fs::remove_all(FRoot, ignored);
}

// Runs a command as the unprivileged account when the tests are root, because initdb and postgres
// refuse to run as root. Ownership of the tree is handed over on each call, so files written since
// the last one, such as the password file, become accessible too. Without `daemon` it waits for
// the program and throws if that fails; with it, the program becomes the child in FPid.
void TDbServer::RunAs(std::vector<std::string> argv, bool daemon) {
    if (getuid() == 0) {
        const passwd* user = getpwnam(ServerUser);
        if (!user) throw std::runtime_error(std::string("no user ") + ServerUser + " to run the database server as");
        // lchown: links to the installed engine's files stay as they are.
        for (const auto& entry : fs::recursive_directory_iterator(FRoot)) lchown(entry.path().c_str(), user->pw_uid, user->pw_gid);
        // The iterator gives what is inside the folder but not the folder itself.
        chown(FRoot.c_str(), user->pw_uid, user->pw_gid);
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(user->pw_uid),
                                   "--regid=" + std::to_string(user->pw_gid), "--clear-groups"});
    } else {
        // Without options setpriv just runs the program, but its place at the front is needed for
        // the option a daemon gets below.
        argv.insert(argv.begin(), "setpriv");
    }
    if (!daemon) {
        RunProgram(argv);
        return;
    }
    // The server dies with the test process, even when that crashes.
    argv.insert(argv.begin() + 1, "--pdeathsig=" + std::string(FStopSignal == SIGQUIT ? "QUIT" : "KILL"));
    // Taken only after the last insertion into `argv`, which would move the strings and leave
    // these pointers dangling.
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdout goes to the log first and stderr is then made a copy of it, so the order of these two
    // actions matters. Appending keeps both streams from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (FRoot / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // setpriv replaces itself with the server, so this pid is the one to signal and to wait for.
    const int failed = posix_spawnp(&FPid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + argv[0]);
}

// Asks before it sleeps, so a server that is ready costs no delay. The limit adds up the sleeps
// only; the time the probes take comes on top.
void TDbServer::WaitUntil(const std::function<bool()>& ready, const std::string& what) {
    for (auto waited = 0ms; !ready(); waited += 200ms) {
        if (waited > 120s || waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            // The log goes into the message because the folder that holds it is deleted while the
            // exception unwinds through Shared.
            throw std::runtime_error(what + " did not start; its log: " + ReadBytes(FRoot / "server.log"));
        }
        std::this_thread::sleep_for(200ms);
    }
}

void TDbServer::Stop() {
    if (FPid <= 0) return;
    kill(FPid, FStopSignal);
    // Waits for the server to exit before returning, so the destructor does not delete the data
    // folder under a running process.
    for (auto waited = 0ms; waitpid(FPid, nullptr, WNOHANG) == 0; waited += 50ms) {
        if (waited > 60s) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    FPid = -1;
}

void TDbServer::StartPostgres() {
    const fs::path bin = PostgresBin();
    FStopSignal = SIGQUIT;  // immediate shutdown: the data goes anyway
    // initdb reads the superuser's password from the first line of this file, which keeps it off
    // the command line.
    WriteBytes(FRoot / "password", Password() + "\n");
    // The usual socket folder belongs to the system's own PostgreSQL and may not be writable for
    // this account.
    fs::create_directories(FRoot / "socket");
    RunAs({(bin / "initdb").string(), "-D", (FRoot / "data").string(), "-U", User(), "--pwfile=" + (FRoot / "password").string(),
           "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"},
          false);
    // The settings give up safety against a crash for speed, which costs nothing with data that is
    // thrown away.
    RunAs({(bin / "postgres").string(), "-D", (FRoot / "data").string(), "-p", std::to_string(FPort), "-k",
           (FRoot / "socket").string(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
           "full_page_writes=off", "-c", "synchronous_commit=off"},
          true);
    WaitUntil([&] { return Succeeds({(bin / "pg_isready").string(), "-q", "-h", "127.0.0.1", "-p", std::to_string(FPort)}); },
              "PostgreSQL");
    // User and password go in as they are, so they must not hold characters with a meaning in a
    // URI, such as "@" or "/". The connection is to "postgres", which initdb creates, since the
    // test database does not exist yet.
    const std::string uri = "postgresql://" + User() + ":" + Password() + "@127.0.0.1:" + std::to_string(FPort) + "/postgres";
    RunProgram({(bin / "psql").string(), "-q", "-d", uri, "-c", "CREATE DATABASE " + Database()});
}

void TDbServer::StartFirebird() {
    FStopSignal = SIGTERM;
    // A root of its own: the configuration, security database and locks of
    // this server only, beside the installed engine's libraries.
    const fs::path installed = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
    if (!fs::exists(installed / "plugins/libEngine12.so")) {
        throw std::runtime_error("Firebird 3.0 is not installed (scripts/install-deps installs it)");
    }
    // Parts of the engine are linked. The security database below is copied instead, because
    // creating the user writes to it.
    for (const char* part : {"intl", "lib", "plugins", "UDF", "firebird.msg", "fbtrace.conf"}) {
        fs::create_symlink(installed / part, FRoot / part);
    }
    fs::copy_file("/etc/firebird/3.0/plugins.conf", FRoot / "plugins.conf");
    fs::copy_file("/var/lib/firebird/3.0/system/security3.fdb", FRoot / "security3.fdb");
    fs::create_directories(FRoot / "lock");
    fs::create_directories(FRoot / "tmp");
    const std::string r = FRoot.string();
    WriteBytes(FRoot / "databases.conf", "security.db = " + r + "/security3.fdb\n{\n  RemoteAccess = false\n}\n");
    WriteBytes(FRoot / "firebird.conf", "RemoteBindAddress = 127.0.0.1\nRemoteServicePort = " + std::to_string(FPort) +
                                            "\nSecurityDatabase = " + r + "/security3.fdb\nServerMode = Super\n"
                                            "UserManager = Srp\nIpcName = corvane" + std::to_string(getpid()) + "\n");
    WriteBytes(FRoot / "setup.sql", "CREATE USER " + User() + " PASSWORD '" + Password() + "';\nCOMMIT;\n");
    // Clients name a Firebird database by its file, so the path is kept as the target.
    FTarget = r + "/" + Database() + ".fdb";
    WriteBytes(FRoot / "create.sql", "CREATE DATABASE '" + FTarget + "' USER '" + User() +
                                         "' DEFAULT CHARACTER SET UTF8;\n");
    // Set before the first RunAs, since the programs inherit the environment as it is when they
    // start.
    setenv("FIREBIRD_LOCK", (FRoot / "lock").c_str(), 1);
    setenv("FIREBIRD_TMP", (FRoot / "tmp").c_str(), 1);
    // The root of the programs started here; the test's own client library
    // keeps the installed one.
    const std::string saved = getenv("FIREBIRD") ? getenv("FIREBIRD") : "";
    setenv("FIREBIRD", r.c_str(), 1);
    // Embedded, before the server runs: the login and an empty database it owns.
    RunAs({"isql-fb", "-q", "-user", "SYSDBA", "-i", r + "/setup.sql", r + "/security3.fdb"}, false);
    // Comes after the setup script, because the database is created in the name of the user made
    // there.
    RunAs({"isql-fb", "-q", "-i", r + "/create.sql"}, false);
    RunAs({"/usr/sbin/firebird"}, true);
    WaitUntil([&] { return Accepts(FPort); }, "Firebird");
    // The running server has its own copy of the environment, so changing the variable back does
    // not affect it.
    if (saved.empty()) unsetenv("FIREBIRD"); else setenv("FIREBIRD", saved.c_str(), 1);
}

void TDbServer::StartMariaDb() {
    FStopSignal = SIGTERM;
    const std::string data = (FRoot / "data").string(), socket = (FRoot / "mysql.sock").string();
    // "normal" gives root a password login with an empty password instead of one tied to the Unix
    // account, so the client commands below work whoever runs the tests.
    RunAs({"mariadb-install-db", "--no-defaults", "--datadir=" + data, "--auth-root-authentication-method=normal",
           "--skip-test-db", "--skip-name-resolve"},
          false);
    RunAs({"mariadbd", "--no-defaults", "--datadir=" + data, "--socket=" + socket, "--port=" + std::to_string(FPort),
           "--bind-address=127.0.0.1", "--pid-file=" + (FRoot / "mariadbd.pid").string(), "--skip-name-resolve",
           "--skip-log-bin", "--innodb-buffer-pool-size=32M", "--innodb-flush-log-at-trx-commit=0",
           "--innodb-doublewrite=0", "--character-set-server=utf8mb4"},
          true);
    // "--no-defaults" counts only as the first option, so the commands built from this list append
    // theirs at the end.
    const std::vector<std::string> client = {"mariadb", "--no-defaults", "--socket=" + socket, "--user=root"};
    std::vector<std::string> ping = client;
    // Same connection options, other program: mariadb-admin ping exits with 0 once the server
    // answers.
    ping[0] = "mariadb-admin";
    ping.insert(ping.end(), {"--connect-timeout=2", "--silent", "ping"});
    WaitUntil([&] { return Succeeds(ping); }, "MariaDB");
    std::vector<std::string> setup = client;
    setup.insert(setup.end(), {"-e", "CREATE DATABASE " + Database() + " CHARACTER SET utf8mb4; CREATE USER '" + User() +
                                         "'@'%' IDENTIFIED BY '" + Password() + "'; GRANT ALL ON " + Database() +
                                         ".* TO '" + User() + "'@'%';"});
    RunProgram(setup);
}

}  // namespace corvane::test
