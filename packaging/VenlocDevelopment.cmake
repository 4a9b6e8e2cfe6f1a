# Venloc for other programs: the shared library (library), and its headers, the
# link name, a CMake package (find_package(Venloc) gives Venloc::venloc) and a
# pkg-config file (dev).
set(VENLOC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Venloc)

install(TARGETS venloc EXPORT VenlocTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

file(GLOB venloc_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/venloc/include/venloc/*.h)
install(FILES ${venloc_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/venloc COMPONENT dev)
# The public headers take CString, CStringArray and SYSTEMTIME from
# "platform/types.h" and the forms of names on disk from "platform/nameform.h". A
# quoted include is looked up beside the including header first, so that these
# files of the platform layer go into a folder beside them and the headers compile
# unchanged, without claiming a top-level "platform" folder.
install(FILES ${PROJECT_SOURCE_DIR}/platform/include/platform/types.h
    ${PROJECT_SOURCE_DIR}/platform/include/platform/nameform.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/venloc/platform COMPONENT dev)

include(CMakePackageConfigHelpers)
install(EXPORT VenlocTargets NAMESPACE Venloc:: DESTINATION ${VENLOC_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VenlocConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/VenlocConfig.cmake
    INSTALL_DESTINATION ${VENLOC_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VenlocConfigVersion.cmake
    VERSION ${VENLOC_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VenlocConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VenlocConfigVersion.cmake
    DESTINATION ${VENLOC_CMAKE_DIR} COMPONENT dev)

# The pkg-config file names the prefix the files are installed under, which is only
# known when installing (cpack installs below /usr, a plain install below
# CMAKE_INSTALL_PREFIX). So the prefix is filled in then, and the file is written
# straight to its place, since several installs of one build folder may run at once.
set(prefix "@prefix@")
configure_file(venloc.pc.in venloc.pc.in @ONLY)
unset(prefix)
install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(pc_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/venloc.pc\")
    message(STATUS \"Installing: \${pc_file}\")
    configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/venloc.pc.in\" \"\${pc_file}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc_file}\")
" COMPONENT dev)
