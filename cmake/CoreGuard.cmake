# The folders depend one way: common <- filelist <- convert <- the window (app/) and the command
# line (cli/). app/ may also reach cli/, since main() picks one of the two. A source may include
# its own folder and the folders its folder builds on, never one that builds on it, so a circle
# between the subsystems fails the build.
#
# The folder a source lies in also says its library: the subsystem folders hold the core, which
# links Qt6::Core only; their ui/ subfolders hold widget code. A widget include in a core folder
# is a hard error even if a system include path would offer it, and so is a core file that
# includes a ui/ header or a source listed for the wrong library's folder.
set(CLIPWEND_SUBSYSTEMS common filelist convert cli app)
set(CLIPWEND_ALLOWED_common common)
set(CLIPWEND_ALLOWED_filelist common filelist)
set(CLIPWEND_ALLOWED_convert common filelist convert)
set(CLIPWEND_ALLOWED_cli common filelist convert cli)
set(CLIPWEND_ALLOWED_app common filelist convert cli app)
set(CLIPWEND_WIDGET_INCLUDE
    "#include[ \t]*[<\"](QtWidgets|QtGui|QWidget|QApplication|QMessageBox|QDialog|QMainWindow|QCursor|QIcon|QPixmap|QDesktopServices)")

function(clipwend_check_edges folder src)
  file(STRINGS "${src}" includes REGEX "^[ \t]*#include[ \t]*\"[a-z]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#include[ \t]*\"([a-z]+)/.*" "\\1" target "${line}")
    if(NOT target IN_LIST CLIPWEND_SUBSYSTEMS)
      continue()
    endif()
    if(NOT target IN_LIST CLIPWEND_ALLOWED_${folder})
      message(FATAL_ERROR "${src} includes ${target}/, but ${folder}/ may only build on: ${CLIPWEND_ALLOWED_${folder}}")
    endif()
  endforeach()
endfunction()

function(clipwend_guard_core_sources)
  foreach(folder IN LISTS CLIPWEND_SUBSYSTEMS)
    file(GLOB core_files CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(src IN LISTS core_files)
      file(STRINGS "${src}" bad REGEX "${CLIPWEND_WIDGET_INCLUDE}")
      if(bad)
        message(FATAL_ERROR "Widget or GUI include in core source ${src}: ${bad}")
      endif()
      file(STRINGS "${src}" bad REGEX "#include[ \t]*\"[a-z]+/ui/")
      if(bad)
        message(FATAL_ERROR "Core source ${src} includes widget code: ${bad}")
      endif()
      clipwend_check_edges(${folder} "${src}")
    endforeach()
    file(GLOB ui_files CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/ui/*.h ${CMAKE_SOURCE_DIR}/${folder}/ui/*.cpp)
    foreach(src IN LISTS ui_files)
      clipwend_check_edges(${folder} "${src}")
    endforeach()
  endforeach()

  get_target_property(core_sources clipwend_core SOURCES)
  foreach(src IN LISTS core_sources)
    if(src MATCHES "/ui/")
      message(FATAL_ERROR "Core library lists ${src} from a ui/ folder")
    endif()
  endforeach()
  get_target_property(widget_sources clipwend_widgets SOURCES)
  foreach(src IN LISTS widget_sources)
    if(src MATCHES "\\.(h|cpp)$" AND NOT src MATCHES "/ui/")
      message(FATAL_ERROR "Widget library lists ${src} from a core folder; widget code goes in a ui/ folder")
    endif()
  endforeach()
endfunction()
