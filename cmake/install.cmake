# install.cmake -- what `cmake --install` puts where, and the Debian package.
#
# The tree is relocatable: the program finds its resources at the same
# relative place from its own folder (ZORVATTO_SHARE_FROM_BIN), so a staged
# install (DESTDIR) runs where it lies. The program never writes inside it:
# saves go to the player's XDG folders.
set(CMAKE_INSTALL_DOCDIR "share/doc/zorvatto" CACHE PATH "Documentation folder")
include(GNUInstallDirs)
# Debian's games layout by default (its package must put games there); bin
# and share/zorvatto suit other systems.
set(ZORVATTO_INSTALL_BINDIR "games" CACHE STRING "Folder of the program under the prefix")
set(ZORVATTO_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/games/zorvatto" CACHE STRING
    "Folder of the resources under the prefix")
foreach(dir ZORVATTO_INSTALL_BINDIR ZORVATTO_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix, so the installed tree can move")
  endif()
endforeach()
file(RELATIVE_PATH ZORVATTO_SHARE_FROM_BIN "/${ZORVATTO_INSTALL_BINDIR}" "/${ZORVATTO_INSTALL_DATADIR}")
set_property(SOURCE src/paths/game_paths.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS ZORVATTO_SHARE_FROM_BIN="${ZORVATTO_SHARE_FROM_BIN}")

set(ZORVATTO_APP_ID org.zorvatto.Zorvatto)
set(INSTALL_SOURCE ${CMAKE_SOURCE_DIR}/content/install)

# Manual page and Debian changelog, compressed as Debian wants them (-n: no
# name or time stamp, so the bytes never change).
set(MAN_PAGE ${CMAKE_BINARY_DIR}/install/zorvatto.6.gz)
set(DEB_CHANGELOG ${CMAKE_BINARY_DIR}/install/changelog.gz)  # a native package's name
add_custom_command(OUTPUT ${MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install
  COMMAND gzip -9n -c ${INSTALL_SOURCE}/zorvatto.6 > ${MAN_PAGE}
  DEPENDS ${INSTALL_SOURCE}/zorvatto.6
  COMMENT "Compressing the manual page")
add_custom_command(OUTPUT ${DEB_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install
  COMMAND gzip -9n -c ${INSTALL_SOURCE}/changelog > ${DEB_CHANGELOG}
  DEPENDS ${INSTALL_SOURCE}/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(install_files ALL DEPENDS ${MAN_PAGE} ${DEB_CHANGELOG})

install(TARGETS zorvatto zorvatto-export RUNTIME DESTINATION ${ZORVATTO_INSTALL_BINDIR})

# Resources: the archives and the check file; with packing off, the loose folders.
set(RES_BUILD_DIR ${CMAKE_BINARY_DIR}/data/res)
if(ZORVATTO_PACK_RESOURCES)
  install(DIRECTORY ${RES_BUILD_DIR}/ DESTINATION ${ZORVATTO_INSTALL_DATADIR}/data/res
          FILES_MATCHING PATTERN "*.am" PATTERN "orvel.ovl"
          REGEX "/data/res/[^/.]+$" EXCLUDE)  # the loose folders the archives were packed from
else()
  install(DIRECTORY ${RES_BUILD_DIR}/ DESTINATION ${ZORVATTO_INSTALL_DATADIR}/data/res)
endif()

install(FILES ${INSTALL_SOURCE}/${ZORVATTO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${INSTALL_SOURCE}/${ZORVATTO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${ZORVATTO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${INSTALL_SOURCE}/copyright
              ${DEB_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: cmake --build build --target package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvatto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Zorvatto developers <zorvatto@users.noreply.github.com>")
set(CPACK_PACKAGE_VENDOR "The Zorvatto developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter with a sweeping beam and exact replays")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "You steer a ship whose only weapon is a beam that sweeps with the ship's\n"
  "bank, while spinning stars fly in and fire volleys. Every destruction scores\n"
  "the running destroy count times a factor, and every hundred destructions the\n"
  "game jumps to another stage with a twist. Every game is recorded and can be\n"
  "played back exactly, and the five best games keep their replays.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
