# Debian's libmodest-dev installs no usable CMake target.
find_library(MODEST_LIBRARY NAMES modest)
find_path(MODEST_INCLUDE_DIR modest/finder/finder.h)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Modest REQUIRED_VARS MODEST_LIBRARY MODEST_INCLUDE_DIR)

if(Modest_FOUND AND NOT TARGET Modest::Modest)
    add_library(Modest::Modest UNKNOWN IMPORTED)
    set_target_properties(Modest::Modest PROPERTIES
        IMPORTED_LOCATION "${MODEST_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${MODEST_INCLUDE_DIR}")
endif()
