# The core library must not see QtGui or QtWidgets: its include path only has QtCore, and this
# check makes any such include a hard error even if a system include path would offer them.
function(clipwend_guard_core_sources)
  get_target_property(sources clipwend_core SOURCES)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.(h|cpp)$" AND EXISTS "${src}")
      file(STRINGS "${src}" bad REGEX "#include[ \t]*[<\"](QtWidgets|QtGui|QWidget|QApplication|QMessageBox|QDialog|QMainWindow|QCursor|QIcon|QPixmap|QDesktopServices)")
      if(bad)
        message(FATAL_ERROR "Widget or GUI include in core source ${src}: ${bad}")
      endif()
    endif()
  endforeach()
endfunction()
