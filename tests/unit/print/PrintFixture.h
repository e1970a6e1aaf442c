#pragma once

#include "fakes/FakePrinting.h"
#include "json/Base64.h"
#include "services/print/Printer.h"
#include "support/PageFixture.h"

#include <string>

namespace corvane::test {

// A page on the fake platform whose printing service is the recording fake.
class PrintFixture : public PageFixture {
protected:
    ~PrintFixture() override { services::ReleasePrinter(); }

    fakes::FakePrinting& Printing() { return platform.Printing(); }
    fakes::FakeDocument& Document() { return *Printing().Documents.at(0); }

    // Opens a document and forgets the answer.
    void Begin() {
        Post(87, "{}");
        TakeSent();
    }

    static std::string FakeImage(int width, int height) {
        return json::EncodeBase64Line("IMAGE " + std::to_string(width) + "x" + std::to_string(height));
    }
};

}  // namespace corvane::test
