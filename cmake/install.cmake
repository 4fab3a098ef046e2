# install.cmake -- what `cmake --install` puts where; the uninstall and dist targets.
#
# The layout follows the prefix given when installing:
#   /usr, /usr/local   Debian's games layout: games/zorvatto, games/zorvatto-export
#                      and the resources in share/games/zorvatto
#   any other prefix   bin/zorvatto, bin/zorvatto-export and share/zorvatto, so that
#                      an install for one player (~/.local) is on that player's PATH
# The program looks for its resources in both places from its own folder, so
# either tree can move, and a staged install (DESTDIR) runs where it lies. The
# program never writes inside it: saves go to the player's XDG folders.
set(CMAKE_INSTALL_DOCDIR "share/doc/zorvatto" CACHE PATH "Documentation folder")
include(GNUInstallDirs)
set(ZORVATTO_INSTALL_LAYOUT auto CACHE STRING
    "auto (by the prefix), games (games/ and share/games/zorvatto) or plain (bin/ and share/zorvatto)")
set_property(CACHE ZORVATTO_INSTALL_LAYOUT PROPERTY STRINGS auto games plain)

set(ZORVATTO_APP_ID org.zorvatto.Zorvatto)
set(INSTALL_SOURCE ${CMAKE_SOURCE_DIR}/content/install)
set(INSTALL_WORK ${CMAKE_BINARY_DIR}/install)

# Manual pages compressed as Debian wants them (-n: no name or time stamp, so the bytes never change).
# The leaderboard's programs go beside the game when they are built: the game
# runs zorvatto-submit from its own folder, the board plays replays with the
# game beside it.
set(INSTALLED_PROGRAMS zorvatto zorvatto-export)
if(ZORVATTO_SUBMIT)
  list(APPEND INSTALLED_PROGRAMS zorvatto-submit)
endif()
if(ZORVATTO_BOARD)
  list(APPEND INSTALLED_PROGRAMS zorvatto-board)
endif()

set(MAN_PAGES "")
foreach(page ${INSTALLED_PROGRAMS})
  add_custom_command(OUTPUT ${INSTALL_WORK}/${page}.6.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${INSTALL_WORK}
    COMMAND gzip -9n -c ${INSTALL_SOURCE}/${page}.6 > ${INSTALL_WORK}/${page}.6.gz
    DEPENDS ${INSTALL_SOURCE}/${page}.6
    COMMENT "Compressing the manual page ${page}.6")
  list(APPEND MAN_PAGES ${INSTALL_WORK}/${page}.6.gz)
endforeach()
add_custom_target(install_files ALL DEPENDS ${MAN_PAGES})

# The layout, chosen as the install begins (the prefix is known only then).
configure_file(${CMAKE_CURRENT_LIST_DIR}/install_layout.cmake.in ${INSTALL_WORK}/install_layout.cmake @ONLY)
install(SCRIPT ${INSTALL_WORK}/install_layout.cmake)

install(TARGETS ${INSTALLED_PROGRAMS} RUNTIME DESTINATION "\${ZORVATTO_BINDIR}")

# Resources: the archives and the check file; with packing off, the loose folders.
set(RES_BUILD_DIR ${CMAKE_BINARY_DIR}/data/res)
if(ZORVATTO_PACK_RESOURCES)
  install(DIRECTORY ${RES_BUILD_DIR}/ DESTINATION "\${ZORVATTO_DATADIR}/data/res"
          FILES_MATCHING PATTERN "*.am" PATTERN "orvel.ovl"
          REGEX "/data/res/[^/.]+$" EXCLUDE)  # the loose folders the archives were packed from
else()
  install(DIRECTORY ${RES_BUILD_DIR}/ DESTINATION "\${ZORVATTO_DATADIR}/data/res")
endif()

# The desktop entry names the program by its full path where it is not on the system's PATH.
install(CODE "set(ZORVATTO_DESKTOP_SOURCE \"${INSTALL_SOURCE}/${ZORVATTO_APP_ID}.desktop\")
              set(ZORVATTO_INSTALL_WORK \"${INSTALL_WORK}\")")
install(CODE [[
  file(READ "${ZORVATTO_DESKTOP_SOURCE}" _entry)
  if(ZORVATTO_BINDIR STREQUAL "bin")
    set(_program "${CMAKE_INSTALL_PREFIX}/bin/zorvatto")
    if(_program MATCHES " ")
      set(_program "\"${_program}\"")
    endif()
    string(REPLACE "\nExec=zorvatto\n" "\nExec=${_program}\n" _entry "${_entry}")
  endif()
  # One folder per destination, so that installs side by side never share the file.
  string(MAKE_C_IDENTIFIER "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" _key)
  get_filename_component(_name "${ZORVATTO_DESKTOP_SOURCE}" NAME)
  file(WRITE "${ZORVATTO_INSTALL_WORK}/desktop${_key}/${_name}" "${_entry}")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
       FILES "${ZORVATTO_INSTALL_WORK}/desktop${_key}/${_name}")
]])
install(FILES ${INSTALL_SOURCE}/${ZORVATTO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${ZORVATTO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(ZORVATTO_BOARD)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/board-api.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Last: what this install wrote, kept per prefix for the uninstall target.
install(CODE "set(ZORVATTO_INSTALLS \"${CMAKE_BINARY_DIR}/installs\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)

# cmake --build build --target uninstall: removes what the last install wrote
# (into ZORVATTO_PREFIX when that is set, else into the last prefix installed to).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DZORVATTO_INSTALLS=${CMAKE_BINARY_DIR}/installs -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing what the last install wrote"
  VERBATIM USES_TERMINAL)

# cmake --build build --target dist: the source release, from the files git tracks.
add_custom_target(dist
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/dist.sh ${CMAKE_BINARY_DIR}
  COMMENT "Writing the source release zorvatto-${PROJECT_VERSION}.tar.xz"
  VERBATIM USES_TERMINAL)
