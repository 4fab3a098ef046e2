# build_settings.cmake -- the values a build chooses (save-file and archive constants),
# compiled into one generated header; shared by the desktop and the browser builds.
set(ZORVATTO_CONTAINER_CONSTANT "0x5A6F7276" CACHE STRING "Constant stored in every protected save file")
set(ZORVATTO_CHECK_CONSTANT "0x0B7E1A55" CACHE STRING "Second constant of the data-file check value")
set(ZORVATTO_ARCHIVE_KEY "kV7qZ2mR" CACHE STRING "8-character resource archive key")
string(LENGTH "${ZORVATTO_ARCHIVE_KEY}" _keyLength)
if(NOT _keyLength EQUAL 8)
  message(FATAL_ERROR "ZORVATTO_ARCHIVE_KEY must be exactly 8 characters")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)

