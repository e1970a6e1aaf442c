/*
 * Wraps a fixture so that its whole life, SetUp to TearDown, lies between two locale snapshots.
 */
#pragma once

#include "services/ini/LocaleForms.h"
#include "support/PageFixture.h"

#include <filesystem>
#include <iterator>

namespace corvane::test {

// The C locale's forms for each test unless it picks another.
template <class TBase>
class WithCLocale : public TBase {
protected:
    // A failed snapshot returns here, before the base is set up.
    void SetUp() override {
        ASSERT_TRUE(services::TakeLocaleSnapshot("C"));
        TBase::SetUp();
    }
    void TearDown() override {
        TBase::TearDown();
        services::TakeLocaleSnapshot();
    }

    // Counts files and directories alike, without descending; `{}` becomes the end iterator.
    std::size_t EntriesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(this->dir), {}));
    }
};

using LocaleDirFixture = WithCLocale<TempDirFixture>;
using LocalePageFixture = WithCLocale<PageFixture>;

}  // namespace corvane::test
