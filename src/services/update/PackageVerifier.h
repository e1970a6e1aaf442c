#pragma once

#include <string>
#include <string_view>

// Authenticity of downloaded packages, on libsodium.
namespace corvane::services {

// The lower-case hexadecimal SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);

// Whether `hexDigest` (either letter case, blanks around it ignored) is the
// SHA-256 of `bytes`.
bool MatchesSha256(std::string_view bytes, std::string_view hexDigest);

// The first word of a `sha256sum` line: "<hex>  <name>".
std::string FirstWord(std::string_view text);

// Whether `signatureBase64` is a detached Ed25519 signature of `bytes` made
// with the key whose public half is `publicKeyBase64`. A key or signature of
// the wrong length does not verify.
bool VerifyEd25519(std::string_view bytes, std::string_view signatureBase64, std::string_view publicKeyBase64);

// A new key pair, both halves Base64: the public key (32 bytes) and the
// secret key (64 bytes, libsodium's form).
struct TKeyPair {
    std::string PublicKey;
    std::string SecretKey;
};
TKeyPair GenerateEd25519KeyPair();

// The Base64 detached signature of `bytes`. Throws std::invalid_argument when
// the secret key is not 64 bytes after decoding.
std::string SignEd25519(std::string_view bytes, std::string_view secretKeyBase64);

}  // namespace corvane::services
