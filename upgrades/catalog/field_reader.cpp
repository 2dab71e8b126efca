#include "upgrades/catalog/field_reader.h"

#include "orvex/text/saturating.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace upgrades::update {

int leading_whole_number(std::string_view text)
{
    // A catalog's revision of twenty digits is still the newest there is,
    // never a wrapped or thrown number.
    long long value = 0;
    if (!orvex::read_saturated(text, value)) {
        return 0;
    }
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

JsonValue* member_of(JsonValue& object, std::string_view name)
{
    // The object is not const, so neither is what member() found in it.
    return const_cast<JsonValue*>(object.member(name));
}

bool FieldReader::fail(std::string_view message)
{
    if (error->empty()) {
        *error = prefix;
        *error += ": ";
        *error += message;
    }
    return false;
}

namespace {

bool fail_about(FieldReader& reader, std::string_view before, std::string_view name, std::string_view after)
{
    std::string message(before);
    message += name;
    message += after;
    return reader.fail(message);
}

// One of 64 bits for a key: equal keys share it.
std::uint64_t key_bit(std::string_view key)
{
    const unsigned size = static_cast<unsigned>(key.size());
    const unsigned last = key.empty() ? 0 : static_cast<unsigned char>(key.back());
    const unsigned middle = key.empty() ? 0 : static_cast<unsigned char>(key[key.size() / 2]);
    return std::uint64_t{1} << ((size * 7 + last * 3 + middle) & 63);
}

} // namespace

JsonValue* FieldReader::find(std::string_view name)
{
    std::vector<JsonMember>& members = object->members;
    const std::uint64_t bit = key_bit(name);
    if ((passed & bit) == 0) {
        // No member before `next` has this name: the first from `next` on is
        // the first of all.
        for (std::size_t i = next; i < members.size(); ++i) {
            const std::string& key = members[i].key;
            passed |= key_bit(key);
            if (key.size() == name.size() && key == name) {
                next = i + 1;
                return &members[i].value;
            }
        }
        next = members.size();
        return nullptr;
    }
    return member_of(*object, name);
}

bool FieldReader::read_text(std::string_view name, std::string& out, bool required)
{
    JsonValue* value = find(name);
    if (value == nullptr) {
        return !required || fail_about(*this, "no ", name, "");
    }
    if (value->kind != JsonValue::string || (required && value->text.empty())) {
        return fail_about(*this, "", name, " is not a text");
    }
    out = std::move(value->text);
    return true;
}

bool FieldReader::read_number(std::string_view name, int& out)
{
    const JsonValue* value = find(name);
    if (value == nullptr || value->kind != JsonValue::number) {
        return fail_about(*this, "no ", name, " number");
    }
    out = leading_whole_number(value->text);
    return true;
}

} // namespace upgrades::update
