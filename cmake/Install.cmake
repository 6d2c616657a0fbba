# Install rules and the Debian package (CPack). Included at the end of the top
# CMakeLists.txt, so every program target already exists.
include(GNUInstallDirs)

set(TARVENA_APP_ID org.tarvena.Tarvena)
# The project's own folders: as a subproject, CMAKE_SOURCE_DIR is the parent's.
set(TARVENA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TARVENA_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The changelog and the metadata name a release by hand; one left behind a
# version bump would ship a package that contradicts itself.
file(STRINGS ${TARVENA_PACKAGING_DIR}/deb/changelog _changelog_top LIMIT_COUNT 1)
file(READ ${TARVENA_PACKAGING_DIR}/${TARVENA_APP_ID}.metainfo.xml _metainfo)
if(NOT _changelog_top MATCHES "^tarvena \\(${PROJECT_VERSION}\\) "
        OR NOT _metainfo MATCHES "<release version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "packaging/deb/changelog and packaging/${TARVENA_APP_ID}.metainfo.xml "
        "must each begin their release list with version ${PROJECT_VERSION}")
endif()

# Debian wants manual pages and changelogs compressed, without a time stamp in the
# gzip header so that two builds give the same package.
find_program(TARVENA_GZIP gzip REQUIRED)
set(_gzipped)
function(tarvena_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${TARVENA_GZIP} -9nc ${source} > ${output}
        DEPENDS ${source} VERBATIM)
    set(_gzipped ${_gzipped} ${output} PARENT_SCOPE)
endfunction()

configure_file(${TARVENA_PACKAGING_DIR}/man/tarvena.1.in ${TARVENA_PACKAGING_OUT}/tarvena.1 @ONLY)
tarvena_gzip(${TARVENA_PACKAGING_OUT}/tarvena.1 ${TARVENA_PACKAGING_OUT}/tarvena.1.gz)
tarvena_gzip(${TARVENA_PACKAGING_DIR}/deb/changelog ${TARVENA_PACKAGING_OUT}/changelog.gz)

install(TARGETS tarvena RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The history window, loaded by the program at its first opening, found by a relative path.
install(TARGETS tarvena-history LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tarvena)
# The window's network, feeds and history, loaded at their first use, found the same way.
install(TARGETS tarvena-online LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tarvena)
install(FILES ${TARVENA_PACKAGING_OUT}/tarvena.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARVENA_PACKAGING_DIR}/${TARVENA_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${TARVENA_PACKAGING_DIR}/${TARVENA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(DIRECTORY ${TARVENA_PACKAGING_DIR}/icons/hicolor
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
install(FILES ${TARVENA_PACKAGING_DIR}/icons/${TARVENA_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${TARVENA_PACKAGING_DIR}/deb/copyright ${TARVENA_PACKAGING_OUT}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvena)

# The command-line program, with the user timer that updates every hour.
if(TARGET tarvena-cli)
    if(NOT EXISTS ${TARVENA_PACKAGING_DIR}/man/tarvena-cli.1.in)
        message(FATAL_ERROR "tarvena-cli needs its manual page, packaging/man/tarvena-cli.1.in")
    endif()
    configure_file(${TARVENA_PACKAGING_DIR}/man/tarvena-cli.1.in ${TARVENA_PACKAGING_OUT}/tarvena-cli.1 @ONLY)
    tarvena_gzip(${TARVENA_PACKAGING_OUT}/tarvena-cli.1 ${TARVENA_PACKAGING_OUT}/tarvena-cli.1.gz)
    install(TARGETS tarvena-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Loaded by the program for its network and history commands, found beside it by a relative path.
    install(TARGETS tarvena-cli-online LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tarvena)
    install(FILES ${TARVENA_PACKAGING_OUT}/tarvena-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # Not LIBDIR: systemd looks in lib/systemd/user under /usr and /usr/local, never in a multiarch folder.
    install(FILES ${TARVENA_PACKAGING_DIR}/systemd/tarvena-update.service
                  ${TARVENA_PACKAGING_DIR}/systemd/tarvena-update.timer
        DESTINATION lib/systemd/user)
    # Where bash-completion and zsh look for the completions of a packaged program.
    install(FILES ${TARVENA_PACKAGING_DIR}/completion/tarvena-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME tarvena-cli)
    install(FILES ${TARVENA_PACKAGING_DIR}/completion/_tarvena-cli
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
endif()

add_custom_target(tarvena_packaging_files ALL DEPENDS ${_gzipped})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvena)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvena geliştiricileri")
set(CPACK_PACKAGE_CONTACT "Tarvena geliştiricileri <${TARVENA_MAIL_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "currency, gold and fuel prices in Turkey - döviz, altın, akaryakıt fiyatları")
set(CPACK_PACKAGE_DESCRIPTION [=[
Shows the buying and selling rates of eleven currencies from twelve sources
(the central bank's daily bulletin, the free market and ten banks), retail
gold prices and fuel pump prices by city, marks every figure as risen,
fallen or unchanged since the last update, and converts amounts between the
lira and the eleven currencies. The interface is in Turkish.

On bir dövizin alış ve satış kurlarını on iki kaynaktan (Merkez Bankası'nın
günlük bülteni, serbest piyasa ve on banka), perakende altın fiyatlarını ve
illere göre akaryakıt pompa fiyatlarını gösterir; her rakamın son
güncellemeden bu yana yükselip düştüğünü işaretler ve lira ile on bir döviz
arasında tutar çevirir.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tarvena.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Seen by no linker: the window system plugins (xcb, wayland), the SQLite driver
# plugin of Qt Sql that the history is kept with, and the font that stands in for
# Arial with the same metrics, which the window's layout assumes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, fonts-liberation")
# Web links and e-mail addresses open through xdg-open; the completions need
# bash-completion to be loaded. Nothing else: the program starts no terminal.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
