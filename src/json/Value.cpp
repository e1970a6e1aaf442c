/*
 * Builds and reads JSON values held in one variant, whose active alternative is the value's kind.
 * The factories start from a null value and assign the alternative. The accessors for a particular
 * kind go through std::get, so asking for the wrong one throws std::bad_variant_access, while find
 * answers nullptr for a value that is not an object.
 */
#include "json/Value.h"

#include <algorithm>

namespace corvane::json {

Value Value::Boolean(bool value) {
    Value result;
    result.FData = value;
    return result;
}

Value Value::Number(std::string text) {
    Value result;
    // The wrapper keeps a number apart from a string in the variant: 12 and "12" hold the same
    // characters but differ in kind.
    result.FData = NumberText{std::move(text)};
    return result;
}

Value Value::Number(std::int64_t value) {
    return Number(std::to_string(value));
}

Value Value::String(std::string text) {
    Value result;
    result.FData = std::move(text);
    return result;
}

Value Value::Written(std::vector<std::string> asciiJsonPieces) {
    Value result;
    result.FData = WrittenText{std::move(asciiJsonPieces)};
    return result;
}

Value Value::MakeArray() {
    Value result;
    result.FData = Array{};
    return result;
}

Value Value::MakeObject() {
    Value result;
    result.FData = Object{};
    return result;
}

// The variant's alternatives are declared in the order of Kind.
Kind Value::kind() const {
    return static_cast<Kind>(FData.index());
}

bool Value::asBoolean() const {
    return std::get<bool>(FData);
}

const std::string& Value::text() const {
    if (const auto* number = std::get_if<NumberText>(&FData))
        return number->text;
    return std::get<std::string>(FData);
}

const Value::Array& Value::items() const {
    return std::get<Array>(FData);
}

Value::Array& Value::items() {
    return std::get<Array>(FData);
}

const std::vector<std::string>& Value::writtenPieces() const {
    return std::get<WrittenText>(FData).pieces;
}

const Value::Object& Value::members() const {
    return std::get<Object>(FData);
}

Value::Object& Value::members() {
    return std::get<Object>(FData);
}

const Value* Value::find(std::string_view name) const {
    const auto* object = std::get_if<Object>(&FData);
    if (!object)
        return nullptr;
    auto it = std::find_if(object->begin(), object->end(),
                           [name](const Member& member) { return member.name == name; });
    return it == object->end() ? nullptr : &it->value;
}

Value* Value::find(std::string_view name) {
    return const_cast<Value*>(std::as_const(*this).find(name));
}

// The returned reference lasts until the next add, which may move the members to new storage.
Value& Value::add(std::string name, Value value) {
    return members().emplace_back(Member{std::move(name), std::move(value)}).value;
}

Value& Value::push(Value value) {
    return items().emplace_back(std::move(value));
}

// Numbers compare by their text, so 12.50 and 12.5 differ, and the order of an object's members
// counts.
bool operator==(const Value& left, const Value& right) {
    return left.FData == right.FData;
}

}  // namespace corvane::json
