# Debian's hardening flags (fortified functions, stack protector, read-only relocations bound
# at start) in every optimised build, as dpkg-buildflags gives them with every hardening
# feature on; the build type keeps choosing the optimisation and debug information. A debug
# build stays as it is (fortifying needs optimisation) and so does a sanitizer build.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _harvix_build_type)
if(_harvix_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$"
   AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    set(_harvix_hardening_default ON)
else()
    set(_harvix_hardening_default OFF)
endif()
option(HARVIX_HARDENING "Build with the hardening flags of dpkg-buildflags"
       ${_harvix_hardening_default})

if(HARVIX_HARDENING)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(DPKG_BUILDFLAGS)
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                        ${DPKG_BUILDFLAGS} --get ${kind}
                OUTPUT_VARIABLE _harvix_flags OUTPUT_STRIP_TRAILING_WHITESPACE
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
            separate_arguments(_harvix_flags UNIX_COMMAND "${_harvix_flags}")
            # Optimisation and debug information are the build type's; source paths stay as
            # they are (the tests find their data by them).
            list(FILTER _harvix_flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*)$")
            set(HARVIX_${kind} ${_harvix_flags})
        endforeach()
    else()
        # What dpkg-buildflags gives on Debian 12, for a machine without dpkg-dev.
        set(HARVIX_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
        set(HARVIX_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
        set(HARVIX_LDFLAGS -Wl,-z,relro -Wl,-z,now)
    endif()
    add_compile_options(${HARVIX_CPPFLAGS} ${HARVIX_CXXFLAGS})
    add_link_options(${HARVIX_LDFLAGS})
    message(STATUS "Hardening flags: ${HARVIX_CPPFLAGS} ${HARVIX_CXXFLAGS} ${HARVIX_LDFLAGS}")
endif()
