#ifndef TESTS_SUPPORT_BUILD_PATHS_H
#define TESTS_SUPPORT_BUILD_PATHS_H

#include <string>

// Where the tests find the sources, this build's programs and the test tools.
// The paths differ from clone to clone, so only the one small file the build
// makes from them names them (build_paths.cpp in the build folder); every
// other file reads the same in every clone, and a compiler cache serves it
// to a clone at another path.
namespace kv3test {

// The source folder: "/home/me/kv3launcher".
std::string source_dir();

// The build folder: "/home/me/kv3launcher/build".
std::string binary_dir();

// The tests' scripts: source_dir() + "/tests/tools".
std::string test_tools();

}  // namespace kv3test

#endif
