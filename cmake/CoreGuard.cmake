# The folders depend one way: common <- filelist <- convert <- the command line (cli/) <- the window
# (app/), whose main() picks one of the two. A folder may use its own code and the folders it
# builds on, never one that builds on it, so a circle between the subsystems fails the build.
#
# Each folder is a static library of its own, clipwend_<folder>, which links Qt6::Core only; its
# ui/ subfolder, where there is one, is clipwend_<folder>_ui, the widget code. That the core needs
# no widget, GUI or D-Bus code is proven by the build without the window (CLIPWEND_GUI=OFF, which
# `make test` runs too): there Qt's GUI modules are not even found. What that build cannot see, the
# order among the folders themselves, this file holds three ways:
# - Include paths: headers are included as "folder/File.h", and a library sees the headers of its
#   own folder and of the libraries it links, each through an include root of its own in the build
#   folder (layers/<library>/include), never the repository as a whole. A header of a later folder,
#   or a core file asking for a ui/ header, is not found.
# - The linker: every library is also linked alone into an executable (layers/<library>_links) with
#   all of its objects and only the libraries it may use, so a call into a later folder that was
#   declared by hand instead of included has no definition.
# - The include check below, run at configure time and again on every build in which a file of the
#   folder changed: it names the back-edge, and catches what the compiler would find anyway, a
#   header reached by a path relative to the file ("../convert/X.h", "ui/X.h"), and a computed
#   include.
#
# This file is also the check's script: cmake -DCLIPWEND_GUARD_FOLDER=<folder>
# -DCLIPWEND_GUARD_KIND=core|ui -DCLIPWEND_GUARD_FILES=<files> [-DCLIPWEND_GUARD_STAMP=<file>] -P CoreGuard.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.24)
endif()
set(CLIPWEND_SUBSYSTEMS common filelist convert cli app)
set(CLIPWEND_ALLOWED_common common)
set(CLIPWEND_ALLOWED_filelist common filelist)
set(CLIPWEND_ALLOWED_convert common filelist convert)
set(CLIPWEND_ALLOWED_cli common filelist convert cli)
set(CLIPWEND_ALLOWED_app common filelist convert cli app)

function(clipwend_check_include src folder kind line)
  if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
    message(FATAL_ERROR "${src}: the include check cannot tell what this includes: ${line}")
  endif()
  set(quote "${CMAKE_MATCH_1}")
  set(path "${CMAKE_MATCH_2}")
  get_filename_component(dir "${src}" DIRECTORY)
  if(path MATCHES "^/" OR path MATCHES "(^|/)\\.\\.?(/|$)" OR (quote STREQUAL "\"" AND EXISTS "${dir}/${path}"))
    message(FATAL_ERROR "${src} includes ${path} past the include roots, by a relative or absolute path; "
                        "include the headers of Clipwend from the repository root, as \"folder/File.h\"")
  endif()
  if(NOT path MATCHES "^([a-z]+)/")
    return()
  endif()
  set(target "${CMAKE_MATCH_1}")
  if(NOT target IN_LIST CLIPWEND_SUBSYSTEMS)
    return()
  endif()
  if(NOT target IN_LIST CLIPWEND_ALLOWED_${folder})
    message(FATAL_ERROR "${src} includes ${target}/, but ${folder}/ may only build on: ${CLIPWEND_ALLOWED_${folder}}")
  endif()
  if(kind STREQUAL "core" AND path MATCHES "^[a-z]+/ui/")
    message(FATAL_ERROR "Core source ${src} includes widget code: ${path}")
  endif()
endfunction()

# kind: core for the files directly in <folder>/, ui for those in <folder>/ui/.
function(clipwend_check_includes folder kind)
  foreach(src IN LISTS ARGN)
    file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      clipwend_check_include("${src}" ${folder} ${kind} "${line}")
    endforeach()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  clipwend_check_includes(${CLIPWEND_GUARD_FOLDER} ${CLIPWEND_GUARD_KIND} ${CLIPWEND_GUARD_FILES})
  if(CLIPWEND_GUARD_STAMP)
    file(TOUCH "${CLIPWEND_GUARD_STAMP}")
  endif()
  return()
endif()

set(CLIPWEND_GUARD_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(CLIPWEND_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)
file(CONFIGURE OUTPUT ${CLIPWEND_LAYERS_DIR}/links_main.cpp CONTENT "int main() { return 0; }\n")

# clipwend_layer(<folder> [UI] <sources>...), called from <folder>/CMakeLists.txt or
# <folder>/ui/CMakeLists.txt: the folder's library, with what it may use and nothing else.
function(clipwend_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 L "UI" "" "")
  if(L_UI)
    set(lib clipwend_${folder}_ui)
    set(kind ui)
    set(headers_path ${folder}/ui)
  else()
    set(lib clipwend_${folder})
    set(kind core)
    set(headers_path ${folder})
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/${headers_path})
  add_library(${lib} STATIC ${L_UNPARSED_ARGUMENTS})
  set(listed)
  foreach(src IN LISTS L_UNPARSED_ARGUMENTS)
    get_filename_component(src_path "${src}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(src_dir "${src_path}" DIRECTORY)
    if(src MATCHES "\\.(h|cpp)$" AND NOT src_dir STREQUAL dir)
      message(FATAL_ERROR "${lib} lists ${src}, which is not in ${headers_path}/; each library builds its own folder")
    endif()
    list(APPEND listed ${src_path})
  endforeach()
  # And every file of the folder is in its list, where a reader looks for it; main.cpp is the
  # program's, which links the library.
  file(GLOB folder_files CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
  foreach(file IN LISTS folder_files)
    get_filename_component(name ${file} NAME)
    if(NOT file IN_LIST listed AND NOT name STREQUAL "main.cpp")
      message(FATAL_ERROR "${headers_path}/${name} is missing from the list of clipwend_layer(${folder}); list it there")
    endif()
  endforeach()

  # The library's include root: links to the headers of its own folder alone, not to the files of
  # its ui/ subfolder nor to any other folder. Made afresh, so a removed header disappears from it.
  set(root ${CLIPWEND_LAYERS_DIR}/${lib}/include)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${headers_path})
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${headers_path}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${lib} PUBLIC ${root})

  # What it may use: the libraries of the folders it builds on, the ui/ libraries among them for
  # widget code, and Qt Widgets only there.
  foreach(used IN LISTS CLIPWEND_ALLOWED_${folder})
    if(L_UI)
      target_link_libraries(${lib} PUBLIC clipwend_${used})
      if(NOT used STREQUAL folder)
        target_link_libraries(${lib} PUBLIC $<TARGET_NAME_IF_EXISTS:clipwend_${used}_ui>)
      endif()
    elseif(NOT used STREQUAL folder)
      target_link_libraries(${lib} PUBLIC clipwend_${used})
    endif()
  endforeach()
  if(L_UI)
    target_link_libraries(${lib} PUBLIC Qt6::Widgets)
  else()
    target_link_libraries(${lib} PUBLIC Qt6::Core)
  endif()

  # The include check, now and on every build after a file of the folder changed, before the
  # library compiles.
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
  clipwend_check_includes(${folder} ${kind} ${files})
  set(stamp ${CLIPWEND_LAYERS_DIR}/${lib}/includes-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCLIPWEND_GUARD_FOLDER=${folder} -DCLIPWEND_GUARD_KIND=${kind}
            "-DCLIPWEND_GUARD_FILES=${files}" -DCLIPWEND_GUARD_STAMP=${stamp} -P ${CLIPWEND_GUARD_SCRIPT}
    DEPENDS ${files} ${CLIPWEND_GUARD_SCRIPT}
    COMMENT "Checking the includes of ${headers_path}/"
    VERBATIM)
  add_custom_target(${lib}_includes DEPENDS ${stamp})
  add_dependencies(${lib} ${lib}_includes)

  # Every object of the library linked with only what it may use. The build without the window
  # has the same folders in the same order, which the full build has already linked this way.
  if(CLIPWEND_GUI)
    add_executable(${lib}_links ${CLIPWEND_LAYERS_DIR}/links_main.cpp)
    target_link_libraries(${lib}_links PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>)
    set_target_properties(${lib}_links PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF
                                                  RUNTIME_OUTPUT_DIRECTORY ${CLIPWEND_LAYERS_DIR})
  endif()
endfunction()
