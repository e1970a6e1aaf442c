#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace corvane::json {

// Written: JSON text made ahead by the writer (json/Writer.h), which copies it
// as it stands; it lets a large answer go out without living as values.
enum class Kind { Null, Boolean, Number, String, Array, Object, Written };

// A JSON value as the message protocol needs it: numbers keep the exact text
// they were written with (12.50 stays 12.50), objects keep their members in
// order and may hold the same name twice (lookup finds the first).
class Value {
public:
    struct Member;
    using Array = std::vector<Value>;
    using Object = std::vector<Member>;

    Value() = default;  // null
    static Value Boolean(bool value);
    static Value Number(std::string text);  // the text must be a JSON number
    static Value Number(std::int64_t value);
    static Value String(std::string text);  // UTF-8
    // JSON text in pieces, as WriteAscii writes it; the pieces join into one value.
    static Value Written(std::vector<std::string> asciiJsonPieces);
    static Value MakeArray();
    static Value MakeObject();

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    // Preconditions: the value is of the kind asked for.
    bool asBoolean() const;
    const std::string& text() const;  // a string's value or a number's text
    const Array& items() const;
    Array& items();
    const std::vector<std::string>& writtenPieces() const;
    const Object& members() const;
    Object& members();

    // Objects: the first member of that name, or nullptr (also for non-objects).
    const Value* find(std::string_view name) const;
    Value* find(std::string_view name);

    // Objects: appends a member and returns its value. Arrays: appends an element.
    Value& add(std::string name, Value value);
    Value& push(Value value);

    friend bool operator==(const Value&, const Value&);

private:
    struct NumberText {
        std::string text;
        friend bool operator==(const NumberText&, const NumberText&) = default;
    };
    struct WrittenText {
        std::vector<std::string> pieces;
        friend bool operator==(const WrittenText&, const WrittenText&) = default;
    };
    std::variant<std::monostate, bool, NumberText, std::string, Array, Object, WrittenText> FData;
};

struct Value::Member {
    std::string name;
    Value value;
    friend bool operator==(const Member&, const Member&) = default;
};

}  // namespace corvane::json
