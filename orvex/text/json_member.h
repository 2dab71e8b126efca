#ifndef ORVEX_TEXT_JSON_MEMBER_H
#define ORVEX_TEXT_JSON_MEMBER_H

#include "orvex/text/json.h"

#include <string_view>

namespace orvex {

// The first member of `object` named exactly `name` (case-sensitive), or
// null when it has none or is no object. A later namesake is never looked at,
// so a text cannot override a member by repeating it further down.
inline const JsonValue* first_member(const JsonValue& object, std::string_view name)
{
    if (object.kind != 5) {
        return nullptr;
    }
    for (const auto& [key, member] : object.members) {
        if (key == name) {
            return &member;
        }
    }
    return nullptr;
}

// The same below a member that may be missing: null for a null `object`.
inline const JsonValue* first_member(const JsonValue* object, std::string_view name)
{
    return object == nullptr ? nullptr : first_member(*object, name);
}

} // namespace orvex

#endif
