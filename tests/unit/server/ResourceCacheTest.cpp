/*
 * Checks that a cache over a zip archive in memory finds entries by name, shares one body among
 * those who ask for an entry, and reports unreadable data as not found. The archives are built on
 * the spot and handed over as shared constant strings. Find answers a miss with a null pointer,
 * which Served turns into "(none)" for comparison.
 */
#include "server/ResourceCache.h"

#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::server {
namespace {

std::shared_ptr<const std::string> Payload(const std::vector<test::TZipEntry>& entries) {
    return std::make_shared<const std::string>(test::MakeZip(entries));
}

// The bytes the entry `name` is served with, or "(none)".
std::string Served(const TResourceCache& cache, std::string_view name) {
    const std::shared_ptr<const TBody> body = cache.Find(name);
    return body ? body->Bytes : "(none)";
}

// Where names differ only in case the first entry wins, even against an exact match: "DUP.TXT"
// yields "first" although the second entry is spelled just so. Names are compared whole, without
// adding or dropping a leading slash.
TEST(ResourceCacheTest, FindsEntriesByTheArchivesLookupRule) {
    const TResourceCache cache(Payload({
        {"Index.HTML", "index"},
        {"js/App.js", "app"},
        {"dup.txt", "first"},
        {"DUP.TXT", "second"},  // equal to the one before but for case
        {"\xC3\x9C" "ber.txt", "umlaut"},
    }));
    struct Case {
        std::string_view name;
        std::string served;
    };
    for (const Case& c : {
             Case{"Index.HTML", "index"},
             Case{"index.html", "index"},
             Case{"JS/app.JS", "app"},
             Case{"DUP.TXT", "first"},
             Case{"Dup.Txt", "first"},
             Case{"\xC3\x9C" "ber.txt", "umlaut"},
             Case{"\xC3\xBC" "ber.txt", "(none)"},  // only ASCII letters fold
             Case{"/index.html", "(none)"},
             Case{"index.htm", "(none)"},
             Case{"js", "(none)"},
             Case{"", "(none)"},
         }) {
        EXPECT_EQ(Served(cache, c.name), c.served) << c.name;
    }
}

TEST(ResourceCacheTest, BodiesAreMadeOnceAndShared) {
    // The body is over 2 MiB so that making it takes time, which gives the threads a real chance
    // to meet in the middle of it.
    std::string script = "\xEF\xBB\xBF";
    while (script.size() < 2 * 1024 * 1024) script += "let caf\xC3\xA9 = " + std::to_string(script.size()) + ";\n";
    const TResourceCache cache(Payload({{"app.js", script}}));

    constexpr int kThreads = 16;
    // Plain pointers are enough to compare identity. They stay usable after each thread has
    // dropped its shared pointer because the cache keeps the body.
    std::vector<const TBody*> found(kThreads);
    // Holds every thread until all 16 have arrived, so that the first lookups run at once.
    std::latch start(kThreads);
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes only its own element, so the vector needs no lock.
            found[i] = cache.Find(i % 2 ? "APP.JS" : "app.js").get();
        });
    }
    // Destroying a jthread joins it; `found` may be read only after that.
    threads.clear();

    ASSERT_NE(found[0], nullptr);
    EXPECT_EQ(found[0]->Bytes, script.substr(3));  // the byte-order mark dropped
    EXPECT_EQ(found[0]->ContentType, "text/javascript; charset=utf-8");
    // Equal addresses, not just equal bytes, show that both spellings led to one body.
    for (const auto* body : found) EXPECT_EQ(body, found[0]);
    EXPECT_EQ(cache.Find("App.Js").get(), found[0]);
}

// The archive with the checksum that its directory records for `name` spoiled.
std::string WithBadChecksum(std::string zip, const std::string& name) {
    const std::string signature = "PK\x01\x02";  // a directory header: CRC-32 at 16, name at 46
    // Only directory headers carry this signature, so the entry's local header stays as it was and
    // the two disagree.
    for (std::size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
        if (zip.compare(at + 46, name.size(), name) == 0) {
            // XOR with 0xFF flips all bits of the byte, so the checksum is certain to change
            // whatever it was.
            zip[at + 16] = static_cast<char>(zip[at + 16] ^ 0xFF);
            return zip;
        }
    }
    // Without this a misspelled name would leave the archive intact and the cause of the failing
    // test unclear.
    throw std::runtime_error("No directory header for " + name + ".");
}

TEST(ResourceCacheTest, WhatCannotBeReadIsNotFound) {
    const TResourceCache none(nullptr);
    EXPECT_EQ(none.Find("index.html"), nullptr);
    const TResourceCache garbage(std::make_shared<const std::string>("PK\x03\x04 but no archive"));
    EXPECT_EQ(garbage.Find("index.html"), nullptr);

    // Only one of two entries is spoiled, to show that the damage does not spread to its
    // neighbour.
    const TResourceCache damaged(std::make_shared<const std::string>(
        WithBadChecksum(test::MakeZip({{"bad.txt", "spoiled"}, {"good.txt", "intact"}}), "bad.txt")));
    EXPECT_EQ(damaged.Find("bad.txt"), nullptr);
    EXPECT_EQ(damaged.Find("bad.txt"), nullptr);  // and stays so
    EXPECT_EQ(Served(damaged, "good.txt"), "intact");
}

}  // namespace
}  // namespace corvane::server
