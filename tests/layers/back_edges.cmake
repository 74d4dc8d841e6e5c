# Includes that break the folders' order, written in every way, against the flags clipwend_common
# compiles with and the include check its build runs (cmake/CoreGuard.cmake). A back-edge that the
# include roots stop must not compile; every back-edge must fail the check.
cmake_minimum_required(VERSION 3.24)
set(flags -std=c++20 -fPIC -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags "-I${dir}")
endforeach()
foreach(definition IN LISTS DEFINES)
  list(APPEND flags "-D${definition}")
endforeach()

function(compile name out)
  execute_process(COMMAND ${CXX} ${flags} ${PROBES}/common/${name}.cpp
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} ${rc} PARENT_SCOPE)
  set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

function(check name out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DCLIPWEND_GUARD_FOLDER=common -DCLIPWEND_GUARD_KIND=core
                          -DCLIPWEND_GUARD_FILES=${PROBES}/common/${name}.cpp -P ${GUARD}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} ${rc} PARENT_SCOPE)
  set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

compile(Allowed built)
check(Allowed checked)
if(NOT built EQUAL 0 OR NOT checked EQUAL 0)
  message(SEND_ERROR "An allowed include does not build:\n${built_output}${checked_output}")
endif()

# header: what the compiler names as not found.
foreach(probe_header IN ITEMS "AngleInclude|convert/SourceResult.h" "QuotedInclude|convert/SourceResult.h"
                              "UiInclude|common/ui/QtDialogs.h")
  string(REPLACE "|" ";" probe_header "${probe_header}")
  list(GET probe_header 0 probe)
  list(GET probe_header 1 header)
  compile(${probe} built)
  if(built EQUAL 0 OR NOT built_output MATCHES "${header}'?: (No such file|file not found)")
    message(SEND_ERROR "${probe}.cpp: clipwend_common's include paths offer ${header}:\n${built_output}")
  endif()
endforeach()

foreach(probe IN ITEMS AngleInclude QuotedInclude UiInclude RelativeInclude)
  check(${probe} checked)
  if(checked EQUAL 0)
    message(SEND_ERROR "${probe}.cpp: the include check lets a back-edge into common/ pass")
  else()
    message(STATUS "${probe}.cpp: ${checked_output}")
  endif()
endforeach()
