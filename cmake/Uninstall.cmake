# Removes what `cmake --install` put in place, as listed in its manifest: one path per line,
# taken whole, so names with blanks (a prefix like "/opt/my apps") are removed as they are.
#   cmake -D MANIFEST=<build>/install_manifest.txt -P Uninstall.cmake
# Folders that only Harvix uses go too once empty; shared ones (bin, share/man/man1) stay.

if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (install first).")
endif()

file(STRINGS "${MANIFEST}" files)
set(failed)
set(folders)
foreach(file IN LISTS files)
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
        if(IS_SYMLINK "${file}" OR EXISTS "${file}")
            list(APPEND failed "${file}")
        endif()
    else()
        message(STATUS "Already gone: ${file}")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    get_filename_component(name "${folder}" NAME)
    if(name STREQUAL "harvix")
        list(APPEND folders "${folder}")
    endif()
endforeach()

list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE left LIST_DIRECTORIES false "${folder}/*")
    if(NOT left)
        file(REMOVE_RECURSE "${folder}")
    endif()
endforeach()

if(failed)
    list(JOIN failed "\n  " failed)
    message(FATAL_ERROR "Could not remove (run as the user who installed):\n  ${failed}")
endif()
