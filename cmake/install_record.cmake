# install_record.cmake -- run as an install ends: keeps the list of what it
# wrote, with each file's checksum, for `--target uninstall`. One list per
# prefix, in the build folder; a staged install (DESTDIR) is a packager's and
# keeps none, so an uninstall can never reach a package's files through it.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged install (DESTDIR): nothing kept for uninstall")
  return()
endif()
file(REAL_PATH "${CMAKE_INSTALL_PREFIX}" _prefix)
string(MAKE_C_IDENTIFIER "${_prefix}" _key)
set(_manifest "${ZORVATTO_INSTALLS}/${_key}.manifest")
set(_text "prefix ${_prefix}\n")
foreach(_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  if(EXISTS "${_file}" AND NOT IS_DIRECTORY "${_file}")
    file(SHA256 "${_file}" _sum)
    string(APPEND _text "${_sum} ${_file}\n")
  endif()
endforeach()
file(MAKE_DIRECTORY "${ZORVATTO_INSTALLS}")
file(WRITE "${_manifest}" "${_text}")
file(WRITE "${ZORVATTO_INSTALLS}/last-prefix" "${_prefix}")
message(STATUS "Kept the list of installed files for uninstall: ${_manifest}")
