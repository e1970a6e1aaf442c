#pragma once

#include "json/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::json {

// Typed reads of one key of a message payload. Each returns true when the key
// was found and converted; the destination is written only then, except that
// text and byte destinations are emptied first. They never throw.
//
// The key is a path: names separated by "." and each optionally followed by an
// index in brackets ("a.b", "x[2]"). An empty key means the searched value itself.
// A null `root` (a message that was not JSON) finds nothing.

bool GetText(const json::Value* root, std::string_view key, std::string& out);
bool GetBoolean(const json::Value* root, std::string_view key, bool& out);
bool GetByte(const json::Value* root, std::string_view key, std::uint8_t& out);
bool GetInteger(const json::Value* root, std::string_view key, std::int32_t& out);
bool GetLargeInteger(const json::Value* root, std::string_view key, std::int64_t& out);
bool GetSingle(const json::Value* root, std::string_view key, float& out);
bool GetDouble(const json::Value* root, std::string_view key, double& out);
// The next four refer into `root` and stay valid only as long as it does.
bool GetObject(const json::Value* root, std::string_view key, const json::Value*& out);
bool GetArray(const json::Value* root, std::string_view key, const json::Value*& out);
bool GetAnyValue(const json::Value* root, std::string_view key, const json::Value*& out);
bool GetStringValue(const json::Value* root, std::string_view key, const json::Value*& out);
bool GetBytes(const json::Value* root, std::string_view key, std::vector<std::uint8_t>& out);

// The path lookup shared by all getters; nullptr when the path finds nothing.
const json::Value* LookupPath(const json::Value* root, std::string_view key);

}  // namespace corvane::json
