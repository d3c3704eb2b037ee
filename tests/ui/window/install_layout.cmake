# Installs the build into a fresh prefix, then checks that each file is where a Linux desktop
# looks for it and that the desktop entry, the AppStream data and the icon name each other.
# Last, the uninstall script removes it all again (the prefix holds a blank, as paths may).
# Run by CTest: cmake -D BUILD_DIR=... -D PREFIX=... -D APP_ID=... -D BINDIR=... -D DATADIR=...
#               -D MANDIR=... -D SOURCE_DIR=... -P install_layout.cmake

function(fail)
    string(JOIN "" message ${ARGN})
    message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
# Installed as the one component that a plain install holds: its manifest is a file of its own,
# so the test never rewrites install_manifest.txt, the record of the user's real install.
set(manifest "${BUILD_DIR}/install_manifest_Unspecified.txt")
file(REMOVE "${manifest}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                        --component Unspecified
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    fail("cmake --install failed (${status}):\n${output}")
endif()

set(desktop "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop")
set(metainfo "${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
foreach(file
        "${PREFIX}/${BINDIR}/harvix"
        "${PREFIX}/${BINDIR}/harvix-cli"
        "${desktop}"
        "${metainfo}"
        "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg"
        "${PREFIX}/${DATADIR}/harvix/help.html"
        "${PREFIX}/${MANDIR}/man1/harvix.1.gz"
        "${PREFIX}/${MANDIR}/man1/harvix-cli.1.gz"
        "${PREFIX}/${DATADIR}/bash-completion/completions/harvix-cli"
        "${PREFIX}/${DATADIR}/zsh/vendor-completions/_harvix-cli"
        "${PREFIX}/${DATADIR}/fish/vendor_completions.d/harvix-cli.fish")
    if(NOT EXISTS "${file}")
        fail("not installed: ${file}")
    endif()
endforeach()

# Both installed programs run from the prefix (neither needs a display for this).
foreach(program harvix harvix-cli)
    execute_process(COMMAND "${PREFIX}/${BINDIR}/${program}" --version
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0 OR NOT output MATCHES "^${program} ")
        fail("installed ${program} --version gave ${status}: ${output}")
    endif()
endforeach()

# The entry starts an installed program and names the installed icon; the AppStream component
# and its launchable carry the entry's id.
file(STRINGS "${desktop}" exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec}")
if(NOT EXISTS "${PREFIX}/${BINDIR}/${exec}")
    fail("the desktop entry starts \"${exec}\", which is not in ${BINDIR}")
endif()
file(STRINGS "${desktop}" icon REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
if(NOT EXISTS "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${icon}.svg")
    fail("the desktop entry names the icon \"${icon}\", which is not installed")
endif()
file(READ "${metainfo}" component)
foreach(expected "<id>${APP_ID}</id>"
                 "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
    string(FIND "${component}" "${expected}" at)
    if(at EQUAL -1)
        fail("${metainfo} lacks ${expected}")
    endif()
endforeach()

# The man pages format without warnings where man is at hand.
find_program(MAN man)
if(MAN)
    foreach(page harvix harvix-cli)
        execute_process(
            COMMAND "${MAN}" --warnings -E UTF-8 -l -Tutf8 -Z "${PREFIX}/${MANDIR}/man1/${page}.1.gz"
            RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE warnings)
        if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
            fail("man page ${page}.1.gz (${status}):\n${warnings}")
        endif()
    endforeach()
endif()

# Uninstalling removes every installed file, and Harvix's own data folder with them.
execute_process(COMMAND "${CMAKE_COMMAND}" -D "MANIFEST=${manifest}"
                        -P "${SOURCE_DIR}/cmake/Uninstall.cmake"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    fail("uninstall failed (${status}):\n${output}")
endif()
file(GLOB_RECURSE left "${PREFIX}/*")
if(left)
    fail("left after uninstalling: ${left}")
endif()
if(EXISTS "${PREFIX}/${DATADIR}/harvix")
    fail("uninstalling left ${PREFIX}/${DATADIR}/harvix")
endif()
file(REMOVE_RECURSE "${PREFIX}")
