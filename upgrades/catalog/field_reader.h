#ifndef UPGRADES_CATALOG_FIELD_READER_H
#define UPGRADES_CATALOG_FIELD_READER_H

#include "startup/json_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace upgrades::update {

// Reads the members of one JSON object and words their faults as
// "<prefix>: <message>" into `error`. The first fault stays: later ones are
// dropped, so a caller may read on after a failure and report only the first.
//
// The object is the caller's own parsed copy: a text read out of it is moved,
// not copied, so a member reads once.
struct FieldReader {
    JsonValue* object = nullptr;   // of kind object
    std::string prefix;            // names the place: "the catalog", "homes[0]", "games[3] (kv1)"
    std::string* error = nullptr;  // receives the first fault

    // The first member `name`, or null.
    JsonValue* find(std::string_view name);

    // Sets "<prefix>: <message>" unless a fault is set already. Always false.
    bool fail(std::string_view message);

    // The first member `name`. A string (not empty when `required`) is moved
    // into `out`; any other value fails "<name> is not a text"; a missing one
    // fails "no <name>" when `required` and leaves `out` alone otherwise.
    bool read_text(std::string_view name, std::string& out, bool required);

    // The first member `name`, a number, as the leading whole number of its
    // text ("2.9" reads 2, "1e3" reads 1), held to the int's range; anything
    // else fails "no <name> number".
    bool read_number(std::string_view name, int& out);

    // Working space of find(), not for callers. A catalog writes a game's
    // members about in the order they are read: a look-up goes on from where
    // the last one ended, and a mask of the keys passed so far tells when a
    // member before that could be the first of the name asked for; only then
    // is the whole object walked.
    std::size_t next = 0;
    std::uint64_t passed = 0;
};

// The first member `name` of `object`, as changeable as the object is; null
// when there is none.
JsonValue* member_of(JsonValue& object, std::string_view name);

// The leading whole number of a JSON number's text, base 10, with its sign:
// "16" is 16, "-2.5" is -2, "1e3" is 1. Beyond the int's range it stops at
// the nearer limit; a text without digits is 0.
int leading_whole_number(std::string_view text);

} // namespace upgrades::update

#endif
