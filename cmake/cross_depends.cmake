# Run by cpack for a cross build's Debian package (CPACK_PRE_BUILD_SCRIPTS, set in
# cmake/packaging.cmake), after the staging: the package's Depends, from the libraries that its
# programs need. CPack's own dpkg-shlibdeps looks only among the build machine's libraries; this
# one looks in the cross compiler's folder /usr/<triple>/lib, whose packages (libc6-arm64-cross and
# the like) tell the libraries' packages on the target in two spellings, libc6:arm64 and
# libgcc-s1-arm64-cross: both become the target's own name, libc6 and libgcc-s1.
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)
set(work ${CPACK_TOPLEVEL_DIRECTORY}/cross-depends)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control) # dpkg-shlibdeps reads it, as in a Debian source package
execute_process(
    COMMAND dpkg-shlibdeps -O -l/usr/${CPACK_TALVERIN_CROSS_TRIPLE}/lib ${programs}
    WORKING_DIRECTORY ${work} OUTPUT_VARIABLE depends ERROR_VARIABLE messages
    RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps found no libraries of ${programs}:\n${messages}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
string(STRIP "${depends}" depends)
set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
string(REPLACE ":${arch}" "" depends "${depends}")
string(REPLACE "-${arch}-cross" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
message(STATUS "The package depends on ${depends}")
