# Writes a C++ source that holds files as byte arrays, each behind a function
# that returns it as a span:
#   cmake -P embed_bytes.cmake OUTPUT HEADER NAMESPACE NAME FILE [NAME FILE...]
# The source includes HEADER, where the functions NAME are declared in
# NAMESPACE as std::span<const std::uint8_t> NAME(). Written to OUTPUT.part
# first, so an interrupted run leaves no half source behind.
math(EXPR last "${CMAKE_ARGC} - 1")
set(args "")
foreach(i RANGE 3 ${last})
  list(APPEND args "${CMAKE_ARGV${i}}")
endforeach()
list(LENGTH args count)
if(count LESS 5)
  message(FATAL_ERROR "usage: cmake -P embed_bytes.cmake OUTPUT HEADER NAMESPACE NAME FILE [NAME FILE...]")
endif()
list(POP_FRONT args output header namespace)

set(arrays "")
set(functions "")
while(args)
  list(POP_FRONT args name file)
  if(NOT file)
    message(FATAL_ERROR "embed_bytes: ${name} names no file")
  endif()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "embed_bytes: ${file} is empty or unreadable")
  endif()
  # Sixteen bytes a line keeps the source readable by tools that dislike
  # long lines.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  get_filename_component(file_name "${file}" NAME)
  string(APPEND arrays "// ${file_name}\nconst std::uint8_t ${name}_bytes[] = {\n    ${bytes}\n};\n\n")
  string(APPEND functions "std::span<const std::uint8_t> ${name}()\n{\n    return ${name}_bytes;\n}\n\n")
endwhile()

file(WRITE "${output}.part"
  "// Made by cmake/embed_bytes.cmake at build time.\n"
  "#include \"${header}\"\n\n"
  "namespace ${namespace} {\n\n"
  "namespace {\n\n${arrays}} // namespace\n\n"
  "${functions}"
  "} // namespace ${namespace}\n")
file(RENAME "${output}.part" "${output}")
