# Every library the program links, in the order they were declared.
set(KV3_LIBRARIES "")

# kv3_folder_library(TARGET FOLDER DEPS...)
# Builds the .cpp files directly in FOLDER (not its subfolders) into a static
# library. Dependencies that are not targets yet (folders without code) are
# skipped, so a folder can gain its first file without touching this file.
function(kv3_folder_library target folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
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
