/*
 * Checks the JSON value type by building values in memory and reading them back, with no parser or
 * writer involved. The cases fix what other code may rely on: duplicate names are kept, numbers
 * are held as text, and equality looks at kind, text and member order.
 */
#include "json/Value.h"

#include <gtest/gtest.h>

namespace corvane::json {
namespace {

TEST(Value, FindReturnsFirstOfDuplicateNamesAndNothingOnOtherKinds) {
    Value object = Value::MakeObject();
    object.add("a", Value::Number("1"));
    object.add("b", Value::String("x"));
    object.add("a", Value::Number("2"));

    // The assertion ends the test on a null result, before the next line dereferences it.
    ASSERT_NE(object.find("a"), nullptr);
    EXPECT_EQ(object.find("a")->text(), "1");
    EXPECT_EQ(object.members().size(), 3u);
    EXPECT_EQ(object.members()[2].name, "a");
    EXPECT_EQ(object.find("A"), nullptr);  // names are case-sensitive
    EXPECT_EQ(Value::MakeArray().find("a"), nullptr);
    EXPECT_EQ(Value::String("a").find("a"), nullptr);
}

TEST(Value, FindGivesAWritableMember) {
    Value object = Value::MakeObject();
    object.add("list", Value::MakeArray());
    // The push goes through the returned pointer into the stored array, so the second lookup sees
    // one item; a copy would leave it empty.
    object.find("list")->push(Value::Boolean(true));
    EXPECT_EQ(object.find("list")->items().size(), 1u);
}

TEST(Value, NumbersKeepTheirText) {
    EXPECT_EQ(Value::Number("12.50").text(), "12.50");
    // This is -(2^53 + 1), which a double cannot hold exactly, so a detour through floating point
    // would change the last digit.
    EXPECT_EQ(Value::Number(std::int64_t{-9007199254740993}).text(), "-9007199254740993");
    EXPECT_TRUE(Value::Number("1").isNumber());
    EXPECT_FALSE(Value::Number("1").isString());
}

TEST(Value, EqualityComparesKindsAndTexts) {
    EXPECT_EQ(Value(), Value());
    EXPECT_NE(Value::Number("1"), Value::String("1"));
    EXPECT_NE(Value::Number("1.0"), Value::Number("1"));
    EXPECT_NE(Value::Boolean(false), Value());

    Value left = Value::MakeObject();
    left.add("a", Value::Number("1"));
    left.add("b", Value::Number("2"));
    Value right = Value::MakeObject();
    right.add("b", Value::Number("2"));
    right.add("a", Value::Number("1"));
    EXPECT_NE(left, right);  // member order is part of the value
}

}  // namespace
}  // namespace corvane::json
