# The install folders (GNUInstallDirs). Where the system names its architecture's
# library folder (Debian's multiarch folders), Venloc goes there under any prefix:
# the dynamic linker, pkg-config and CMake all search it. This comes before any
# package that includes GNUInstallDirs itself and would settle the folder first.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
