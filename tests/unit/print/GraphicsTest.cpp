#include "services/print/Graphics.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using platform::TPrintRect;

TEST(FitRectTest, KeepsTheAspectRatioAndCentres) {
    const struct {
        TPrintRect source, target, placed;
    } cases[] = {
        {{0, 0, 40, 20}, {0, 0, 100, 100}, {0, 25, 100, 50}},    // wide into square
        {{0, 0, 20, 40}, {10, 10, 100, 100}, {35, 10, 50, 100}},  // tall into square
        {{5, 5, 10, 10}, {0, 0, 4, 8}, {0, 2, 4, 4}},             // shrunk
        {{0, 0, 30, 15}, {0, 0, 60, 30}, {0, 0, 60, 30}},         // same proportions: fills it
        {{0, 0, 0, 15}, {1, 2, 60, 30}, {1, 2, 0, 0}},            // no area: nothing
        {{0, 0, 30, 15}, {1, 2, -60, 30}, {1, 2, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(services::FitRect(c.source, c.target), c.placed);
}

}  // namespace
}  // namespace corvane::test
