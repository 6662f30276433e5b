# Run at the end of an install and an uninstall: desktops learn of file types and of which
# program opens them from caches built out of share/mime/packages and share/applications.
# Packaging tools (DESTDIR set) leave this to the system's own triggers.
# Expects TESSOR_DATA_DIR, the installed share folder.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
find_program(TESSOR_UPDATE_MIME update-mime-database)
if(TESSOR_UPDATE_MIME AND EXISTS "${TESSOR_DATA_DIR}/mime/packages")
  message(STATUS "Refreshing: ${TESSOR_DATA_DIR}/mime")
  execute_process(COMMAND "${TESSOR_UPDATE_MIME}" "${TESSOR_DATA_DIR}/mime"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "update-mime-database failed (${result}): file types may stay unknown")
  endif()
endif()
find_program(TESSOR_UPDATE_DESKTOP update-desktop-database)
if(TESSOR_UPDATE_DESKTOP AND EXISTS "${TESSOR_DATA_DIR}/applications")
  message(STATUS "Refreshing: ${TESSOR_DATA_DIR}/applications")
  execute_process(COMMAND "${TESSOR_UPDATE_DESKTOP}" "${TESSOR_DATA_DIR}/applications"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "update-desktop-database failed (${result})")
  endif()
endif()
