#include "services/update/PackageVerifier.h"
#include "services/update/UpdateRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvane::services;

namespace {

struct TVersionCase {
    const char* Current;
    const char* Newer;
    bool Older;
};

TEST(UpdateRulesTest, VersionComparison) {
    const TVersionCase cases[] = {
        {"1.9", "1.10", true},   {"1.10", "1.9", false}, {"2,1", "2.1.0", false}, {"2.1.0", "2,1", false},
        {"1.2", "1.2.1", true},  {"1.2.1", "1.2", false}, {"", "0.0.1", true},      {"", "0.0", false},
        {"", "", false},         {"3", "3.0.0.0", false}, {"1,2", "1,3", true},   {"007", "7", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsVersionOlder(c.Current, c.Newer), c.Older) << c.Current << " vs " << c.Newer;
}

TEST(UpdateRulesTest, VersionComponentThatIsNotANumberIsAnError) {
    for (const char* bad : {"1.x", "1..2", "1.2b", "abc", "1. 2", "1,2.5"})
        EXPECT_THROW(IsVersionOlder(bad, "1.0"), TVersionError) << bad;
    EXPECT_EQ(VersionForLog("1,2,3"), "1.2.3");
}

TEST(UpdateRulesTest, ChecksumAddsEachStepToTheRunningValue) {
    // Values from the rule worked out independently; a plain CRC-32 differs.
    EXPECT_EQ(UpdateChecksum(""), 0);
    EXPECT_EQ(UpdateChecksum("a"), -390611388);
    EXPECT_EQ(UpdateChecksum("Corvane"), -1693334600);
}

TEST(UpdateRulesTest, BackupPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Applications/X.app", "/Applications/X_.app"}, {"/opt/app/data.bin", "/opt/app/data_.bin"},
        {"/opt/app/corvane-demo", "/opt/app/corvane-demo_"}, {"/opt/v1.2/a.tar.gz", "/opt/v1.2/a_.tar.gz"},
        {"name", "name_"},
    };
    for (const auto& [item, backup] : cases) EXPECT_EQ(BackupPath(item), backup) << item;
}

TEST(UpdateRulesTest, LocalFileNameForUrl) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/a/b/pkg.zip", "pkg.zip"}, {"http://h/get?x=1", "x=1"}, {"http://h/a\\b.zip", "b.zip"},
        {"http://h/dir/", ""},
    };
    for (const auto& [url, name] : cases) EXPECT_EQ(LocalFileNameForUrl(url), name) << url;
}

TEST(UpdateRulesTest, CredentialsNeverReachTheLog) {
    EXPECT_EQ(UrlForLog("https://me:secret@host/p@x"), "https://host/p@x");
    EXPECT_EQ(UrlForLog("http://host/a@b"), "http://host/a@b");
}

TEST(UpdateRulesTest, Placeholders) {
    const TPlaceholderFolders folders{"/opt/app", "/tmp/", "/home/u/Documents", "/home/u"};
    const std::pair<const char*, const char*> cases[] = {
        {"{APP}/data", "/opt/app/data"},          {"{app}/x", "/opt/app/x"},
        {"{TMP}/a", "/tmp/a"},                    {"{Doc}/f.txt", "/home/u/Documents/f.txt"},
        {"{HOME}", "/home/u"},                    {"{WIN}\\x", "{WIN}\\x"},
        {"{PF}/{SYS}", "{PF}/{SYS}"},             {"{APP", "{APP"},
        {"a{APP}b{TMP}c", "a/opt/appb/tmpc"},
    };
    for (const auto& [text, expanded] : cases) EXPECT_EQ(ExpandPlaceholders(text, folders), expanded) << text;
    EXPECT_EQ(ExpandPlaceholders("{APP}/x", {}), "{APP}/x");
}

TEST(UpdateRulesTest, RestartParamsSplitLikeShellWords) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"  -a   b ", {"-a", "b"}},
        {"--name \"two words\" 'it''s' x\\ y", {"--name", "two words", "its", "x y"}},
        {"\"a\\\"b\" '$HOME' `x`", {"a\"b", "$HOME", "`x`"}},
        {"-v=\"\"", {"-v="}},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(SplitRestartParams(text), words) << text;
    EXPECT_THROW(SplitRestartParams("'open"), std::invalid_argument);
    EXPECT_THROW(SplitRestartParams("\"open"), std::invalid_argument);
}

TEST(UpdateRulesTest, SignaturesAndDigests) {
    const TKeyPair keys = GenerateEd25519KeyPair();
    const std::string signature = SignEd25519("package bytes", keys.SecretKey);
    EXPECT_TRUE(VerifyEd25519("package bytes", signature, keys.PublicKey));
    EXPECT_FALSE(VerifyEd25519("package bytez", signature, keys.PublicKey));
    EXPECT_FALSE(VerifyEd25519("package bytes", signature, GenerateEd25519KeyPair().PublicKey));
    EXPECT_FALSE(VerifyEd25519("package bytes", "", keys.PublicKey));
    EXPECT_THROW(SignEd25519("x", keys.PublicKey), std::invalid_argument);

    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(MatchesSha256("abc", " BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n"));
    EXPECT_FALSE(MatchesSha256("abd", Sha256Hex("abc")));
    EXPECT_EQ(FirstWord("ab12  pkg.zip\n"), "ab12");
}

}  // namespace
