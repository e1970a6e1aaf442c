#include "fakes/SentMessages.h"

#include "bridge/Base64.h"
#include "json/Parser.h"

#include <gtest/gtest.h>

#include <string_view>

namespace corvane::fakes {

namespace {

std::optional<json::Value> DecodeScript(std::string_view script) {
    for (std::string_view prefix : {"ReceiveMessageFromCorvane('",
                                    "pas[\"TesLib.Corvane\"].CorvaneCommunication.ReceiveMessageFromCorvane('"}) {
        if (script.starts_with(prefix) && script.ends_with("');")) {
            script.remove_prefix(prefix.size());
            script.remove_suffix(3);
            return json::Parse(bridge::DecodeBase64(script));
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<json::Value> SentMessages(const FakeWebBrowser& browser) {
    std::vector<json::Value> messages;
    for (const std::string& script : browser.Scripts) {
        std::optional<json::Value> message = DecodeScript(script);
        EXPECT_TRUE(message) << "not a message call: " << script;
        if (message) messages.push_back(std::move(*message));
    }
    return messages;
}

}  // namespace corvane::fakes
