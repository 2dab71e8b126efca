# Every library the program links, in the order they were declared.
set(KV3_LIBRARIES "")

# Folders that are libraries of their own, so the folder above them leaves
# them out.
set(KV3_OWN_LIBRARY_FOLDERS orvex/sdl ui/doc)

# kv3_folder_library(TARGET FOLDER DEPS...)
# Builds the .cpp files of FOLDER and its subfolders (but those of
# KV3_OWN_LIBRARY_FOLDERS below it) into a static library. Dependencies that
# are not targets yet (folders without code) are skipped, so a folder can
# gain its first file without touching this file.
function(kv3_folder_library target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(own IN LISTS KV3_OWN_LIBRARY_FOLDERS)
    if(NOT own STREQUAL folder)
      list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${own}/")
    endif()
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/startup/main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(${target} SYSTEM PUBLIC ${STB_INCLUDE_DIR})
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      target_link_libraries(${target} PUBLIC ${dep})
    endif()
  endforeach()
  # Put the newest library first so the linker sees users before providers.
  set(libs ${KV3_LIBRARIES})
  list(PREPEND libs ${target})
  set(KV3_LIBRARIES ${libs} PARENT_SCOPE)
endfunction()
