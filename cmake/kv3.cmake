# Every library the program links, in the order they were declared.
set(KV3_LIBRARIES "")

# Folders that belong to another library than the one of the folder above
# them: the kit's SDL side (its pickers and text, the setup window, the
# in-game menu) and the document engine.
set(KV3_OWN_LIBRARY_FOLDERS orvex/sdl orvex/setup orvex/menu ui/doc)

# kv3_sources(OUT ROOT FOLDERS)
# The .cpp files under ROOT/FOLDER for each of FOLDERS (a list), subfolders
# included but for those of KV3_OWN_LIBRARY_FOLDERS that are not in FOLDERS.
function(kv3_sources out root folders)
  set(all "")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${root}/${folder}/*.cpp")
    foreach(own IN LISTS KV3_OWN_LIBRARY_FOLDERS)
      if(NOT own IN_LIST folders)
        list(FILTER sources EXCLUDE REGEX "^${root}/${own}/")
      endif()
    endforeach()
    list(APPEND all ${sources})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# kv3_folder_library(TARGET FOLDERS DEPS...)
# Builds the .cpp files of FOLDERS (one folder, or a quoted list) into a
# static library, as kv3_sources finds them. Dependencies that are not
# targets yet (folders without code) are skipped, so a folder can gain its
# first file without touching this file.
function(kv3_folder_library target folders)
  kv3_sources(sources "${CMAKE_SOURCE_DIR}" "${folders}")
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
