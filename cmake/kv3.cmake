# Every library the program links, in the order they were declared.
set(KV3_LIBRARIES "")

# A fresh build spends most of its time in the compiler's back end and in
# reading the same headers again for every file. The files of one folder are
# therefore compiled together, a few to a unit (a unity build): each unit
# reads the shared headers and makes the shared inline code once.
option(KV3_UNITY "Compile the files of a folder together, a few to a unit" ON)
set(KV3_UNITY_BATCH 8 CACHE STRING "How many files of a folder share a unit at most")

# kv3_unity_sources(OUT TARGET SOURCES [ACROSS_FOLDERS])
# The units that compile SOURCES (absolute paths under the source folder) for
# TARGET: per folder, its files in name order cut into units of at most
# KV3_UNITY_BATCH, so a new file moves only its own folder's units. With
# ACROSS_FOLDERS the target's files are cut into units in path order whatever
# their folder: a unit's fixed cost (the headers it reads, the inline code it
# makes) is most of a short file's, and a folder of one or two files would
# pay it alone; a new file then moves the units after it. A unit includes its
# files by their path from the source folder, so it reads the same in every
# clone and a compiler cache serves a clone at another path.
# A file that defines a macro is compiled alone: the macro would reach the
# files after it. Files of one unit share their unnamed namespaces: two
# files that may share a unit may not define the same name there, or one of
# them is named in KV3_UNITY_ALONE (absolute paths), which compiles it alone.
function(kv3_unity_sources out target sources)
  cmake_parse_arguments(PARSE_ARGV 3 arg "ACROSS_FOLDERS" "" "")
  if(NOT KV3_UNITY)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  set(result "")
  set(folders "")
  foreach(source IN LISTS sources)
    get_filename_component(folder "${source}" DIRECTORY)
    if(arg_ACROSS_FOLDERS)
      set(folder "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    list(APPEND folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  set(unit_folder "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}")
  set(made "")
  foreach(folder IN LISTS folders)
    set(together "")
    foreach(source IN LISTS sources)
      get_filename_component(source_folder "${source}" DIRECTORY)
      if(NOT source_folder STREQUAL folder AND NOT arg_ACROSS_FOLDERS)
        continue()
      endif()
      file(STRINGS "${source}" defines REGEX "^[ \t]*#[ \t]*define[ \t]")
      if(defines OR source IN_LIST KV3_UNITY_ALONE)
        list(APPEND result "${source}")
      else()
        list(APPEND together "${source}")
      endif()
    endforeach()
    list(SORT together)
    list(LENGTH together count)
    if(count EQUAL 0)
      continue()
    elseif(count EQUAL 1)
      list(APPEND result ${together})
      continue()
    endif()
    # Units of near equal size: 9 files make 5 and 4, not 8 and 1.
    math(EXPR units "(${count} + ${KV3_UNITY_BATCH} - 1) / ${KV3_UNITY_BATCH}")
    file(RELATIVE_PATH folder_name "${CMAKE_SOURCE_DIR}" "${folder}")
    string(REPLACE "/" "_" folder_name "${folder_name}")
    if(arg_ACROSS_FOLDERS)
      set(folder_name "${target}")
    endif()
    set(index 0)
    foreach(unit RANGE 1 ${units})
      math(EXPR end "(${count} * ${unit}) / ${units}")
      set(text "// Made by the build: these files compiled as one unit.\n")
      while(index LESS end)
        list(GET together ${index} source)
        file(RELATIVE_PATH name "${CMAKE_SOURCE_DIR}" "${source}")
        string(APPEND text "#include \"${name}\"\n")
        math(EXPR index "${index} + 1")
      endwhile()
      set(unit_file "${unit_folder}/${folder_name}_${unit}.cpp")
      # Written only when it changes, so a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT "${unit_file}" CONTENT "${text}" @ONLY)
      list(APPEND result "${unit_file}")
      list(APPEND made "${unit_file}")
    endforeach()
  endforeach()
  # Units left from an earlier configure would be compiled by nothing; they
  # are removed so the folder shows what the build uses.
  file(GLOB old "${unit_folder}/*.cpp")
  foreach(file IN LISTS old)
    if(NOT file IN_LIST made)
      file(REMOVE "${file}")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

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
  kv3_unity_sources(sources ${target} "${sources}")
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
