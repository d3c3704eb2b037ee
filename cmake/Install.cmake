# Desktop integration and `cmake --install`, laid out by GNUInstallDirs:
#   bin/harvix, bin/harvix-cli
#   share/applications/<id>.desktop, share/metainfo/<id>.metainfo.xml
#   share/icons/hicolor/scalable/apps/<id>.svg
#   share/harvix/help.html (Help > Contents looks beside the program first, then here)
#   share/man/man1/harvix.1.gz, share/man/man1/harvix-cli.1.gz
#   share/bash-completion/completions/harvix-cli, share/zsh/vendor-completions/_harvix-cli,
#   share/fish/vendor_completions.d/harvix-cli.fish (written by src/cli from the option table)

# One reverse-DNS id names the desktop entry, the AppStream component and the icon, so that
# desktops can match the running window to all three.
set(HARVIX_APP_ID io.github.harvix.Harvix)
target_compile_definitions(harvix_ui PRIVATE HARVIX_APP_ID="${HARVIX_APP_ID}")

set(HARVIX_DATA ${PROJECT_SOURCE_DIR}/data)
set(HARVIX_GENERATED ${CMAKE_BINARY_DIR}/share)

# The version of the project goes into the AppStream release and the man pages.
configure_file(${HARVIX_DATA}/${HARVIX_APP_ID}.metainfo.xml.in
               ${HARVIX_GENERATED}/${HARVIX_APP_ID}.metainfo.xml @ONLY)
configure_file(${HARVIX_DATA}/harvix.1.in ${HARVIX_GENERATED}/man1/harvix.1 @ONLY)
configure_file(${HARVIX_DATA}/harvix-cli.1.in ${HARVIX_GENERATED}/man1/harvix-cli.1 @ONLY)

# harvix_gzip(VAR FILE...): builds FILE.gz beside each FILE, as Debian wants them (gzip -9n:
# best compression, no name or time stamp, so the same sources give the same bytes); VAR
# lists the compressed files.
function(harvix_gzip var)
    set(outputs)
    foreach(file ${ARGN})
        add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
        list(APPEND outputs ${file}.gz)
    endforeach()
    set(${var} ${outputs} PARENT_SCOPE)
endfunction()

# Man pages are read compressed.
harvix_gzip(HARVIX_MAN_PAGES ${HARVIX_GENERATED}/man1/harvix.1 ${HARVIX_GENERATED}/man1/harvix-cli.1)
add_custom_target(harvix_man_pages ALL DEPENDS ${HARVIX_MAN_PAGES})

install(TARGETS harvix harvix-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${HARVIX_DATA}/${HARVIX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HARVIX_GENERATED}/${HARVIX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${HARVIX_DATA}/${HARVIX_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${HARVIX_DATA}/help.html DESTINATION ${CMAKE_INSTALL_DATADIR}/harvix)
install(FILES ${HARVIX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(HARVIX_COMPLETIONS ${CMAKE_BINARY_DIR}/share/completions)
install(FILES ${HARVIX_COMPLETIONS}/harvix-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${HARVIX_COMPLETIONS}/_harvix-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${HARVIX_COMPLETIONS}/harvix-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# `cmake --build <build> --target uninstall` removes what `cmake --install <build>` installed.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -D MANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
    COMMENT "Removing the files listed in install_manifest.txt"
    VERBATIM)
