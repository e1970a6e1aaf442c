/*
 * Computes and compares SHA-256 digests and makes and checks Ed25519 signatures, with keys and
 * signatures passed as Base64 text. The functions share no state of their own, and those that call
 * libsodium go through InitSodium first, so callers need no setup.
 */
#include "services/update/PackageVerifier.h"

#include "base/AsciiCase.h"
#include "json/Base64.h"

#include <sodium.h>

#include <stdexcept>

namespace corvane::services {

namespace {

// sodium_init returns 1 when the library is already initialised, so only a negative result is a
// failure and repeated calls are fine.
void InitSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    InitSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, Bytes(bytes), bytes.size());
    // Two digits for each of the 32 bytes plus the terminating zero: 65 characters.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool MatchesSha256(std::string_view bytes, std::string_view hexDigest) {
    // An empty or shortened digest cannot match, since the computed one has 64 digits.
    return base::SameText(Trimmed(hexDigest), Sha256Hex(bytes));
}

std::string FirstWord(std::string_view text) {
    text = Trimmed(text);
    const std::size_t end = text.find_first_of(" \t\r\n");
    // Without a blank, end is npos and substr returns the whole text; blank input gives an empty
    // string.
    return std::string(text.substr(0, end));
}

bool VerifyEd25519(std::string_view bytes, std::string_view signatureBase64, std::string_view publicKeyBase64) {
    InitSodium();
    const std::string signature = json::DecodeBase64(signatureBase64);
    const std::string key = json::DecodeBase64(publicKeyBase64);
    // libsodium takes no lengths for these two and reads 64 and 32 bytes, so shorter buffers would
    // be read past their end.
    if (signature.size() != crypto_sign_BYTES || key.size() != crypto_sign_PUBLICKEYBYTES) return false;
    return crypto_sign_verify_detached(Bytes(signature), Bytes(bytes), bytes.size(), Bytes(key)) == 0;
}

TKeyPair GenerateEd25519KeyPair() {
    InitSodium();
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    TKeyPair pair{json::EncodeBase64Line({reinterpret_cast<char*>(publicKey), sizeof publicKey}),
                  json::EncodeBase64Line({reinterpret_cast<char*>(secretKey), sizeof secretKey})};
    // Wipes the raw key from the stack; the Base64 copy in the pair is the caller's to protect.
    sodium_memzero(secretKey, sizeof secretKey);
    return pair;
}

std::string SignEd25519(std::string_view bytes, std::string_view secretKeyBase64) {
    InitSodium();
    std::string secretKey = json::DecodeBase64(secretKeyBase64);
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw std::invalid_argument("the secret key is not an Ed25519 key of 64 bytes");
    unsigned char signature[crypto_sign_BYTES];
    // The length output is not needed because a detached signature has a fixed size.
    crypto_sign_detached(signature, nullptr, Bytes(bytes), bytes.size(), Bytes(secretKey));
    sodium_memzero(secretKey.data(), secretKey.size());
    return json::EncodeBase64Line({reinterpret_cast<char*>(signature), sizeof signature});
}

}  // namespace corvane::services
