/*
 * EnvVar saves the variable's old value, if it has one, before put applies the new value. The
 * destructor hands the saved value back to put, which unsets the variable when nothing was saved.
 */
#include "tests/support/env_var.h"

#include <cstdlib>
#include <utility>

namespace kv3test {

namespace {

void put(const std::string& name, const std::optional<std::string>& value)
{
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

} // namespace

EnvVar::EnvVar(std::string name_, const std::optional<std::string>& value) : name(std::move(name_))
{
    if (const char* old = std::getenv(name.c_str())) {
        // An empty old value still counts as present, so it comes back set and empty.
        saved = old;
    }
    put(name, value);
}

EnvVar::~EnvVar()
{
    put(name, saved);
}

} // namespace kv3test
