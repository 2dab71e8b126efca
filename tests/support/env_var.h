#ifndef TESTS_SUPPORT_ENV_VAR_H
#define TESTS_SUPPORT_ENV_VAR_H

#include <optional>
#include <string>

namespace kv3test {

// Sets (a value) or removes (no value) one environment variable for the
// guard's lifetime, and puts back what was there before, even when the test
// stops early.
class EnvVar {
public:
    EnvVar(std::string name, const std::optional<std::string>& value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    std::string name;
    std::optional<std::string> saved;
};

} // namespace kv3test

#endif
