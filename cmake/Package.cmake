# The Debian package: `cpack -G DEB` in a build folder makes harvix_<version>-1_<arch>.deb.
# It holds what `cmake --install` installs under /usr, stripped, plus the files Debian asks of
# every package (copyright, changelogs, compressed by gzip -9n), which plain installs leave out.

set(HARVIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/harvix)
set(HARVIX_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)

configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
               ${HARVIX_PACKAGE_DOCS}/changelog.Debian @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/NEWS ${HARVIX_PACKAGE_DOCS}/changelog COPYONLY)
harvix_gzip(HARVIX_PACKAGE_CHANGELOGS ${HARVIX_PACKAGE_DOCS}/changelog.Debian
            ${HARVIX_PACKAGE_DOCS}/changelog)
add_custom_target(harvix_package_docs ALL DEPENDS ${HARVIX_PACKAGE_CHANGELOGS})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${HARVIX_PACKAGE_CHANGELOGS}
        DESTINATION ${HARVIX_DOC_DIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/data/sample.log DESTINATION ${HARVIX_DOC_DIR}/examples
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME harvix)
set(CPACK_PACKAGE_VENDOR "The Harvix developers")
set(CPACK_PACKAGE_CONTACT "The Harvix developers <harvix@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/harvix/harvix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pull web addresses out of log files")
set(CPACK_PACKAGE_DESCRIPTION
    "Harvix lists every web address found in log files, each once, in the
order first seen. The addresses worth keeping are picked in its window and
saved in one of four output styles: Internet shortcut files (.url) in a
folder, lines appended to a text file, desktop link files (.desktop) that
file managers open, or a bookmark file (HTML) that any browser imports.

harvix-cli does the same work from a shell: it prints the addresses of
files or of standard input (plain, with counts and first places, as JSON
Lines or as CSV), or writes them in any of the four output styles.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# One package of the program and its Debian files.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What shlibdeps cannot see: the icon is drawn by Qt's SVG plugin, Help opens the page through
# xdg-open, and the window's Arial and Courier New resolve to the Liberation fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, xdg-utils, fonts-liberation")
# In a Wayland session the window runs natively through Qt's Wayland platform, else through
# XWayland; Qt's own translations put its standard buttons and dialogs in the window's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
