# The folder a source lies in says its library: the subsystem folders (app/, common/, filelist/,
# convert/) hold the core, which links Qt6::Core only; their ui/ subfolders hold widget code.
# This check makes a widget include in a core folder a hard error even if a system include path
# would offer it, and a source listed for the wrong library's folder one too.
set(CLIPWEND_SUBSYSTEMS app common filelist convert)
set(CLIPWEND_WIDGET_INCLUDE
    "#include[ \t]*[<\"](QtWidgets|QtGui|QWidget|QApplication|QMessageBox|QDialog|QMainWindow|QCursor|QIcon|QPixmap|QDesktopServices)")

function(clipwend_guard_core_sources)
  foreach(folder IN LISTS CLIPWEND_SUBSYSTEMS)
    file(GLOB core_files CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(src IN LISTS core_files)
      file(STRINGS "${src}" bad REGEX "${CLIPWEND_WIDGET_INCLUDE}")
      if(bad)
        message(FATAL_ERROR "Widget or GUI include in core source ${src}: ${bad}")
      endif()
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
