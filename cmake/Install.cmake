# Installation of the three tools as desktop software, and their Debian package.
#
# Each tool directory calls overlay_install_tool(<tool> <desktop-id>) and keeps
# beside its sources <desktop-id>.desktop, <desktop-id>.metainfo.xml and
# <tool>.1. The hicolor icons are drawn at build time by packaging/makeicons
# from the artwork code, so the installed icons cannot drift from the icon the
# running program sets.

find_program(OVERLAY_GZIP gzip REQUIRED)

# Debian policy wants 0755 directories whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The artwork's 32 x 32 and whole-factor enlargements of it.
set(OVERLAY_ICON_SIZES 32 64 128 256)

# Writes <output> as a reproducible maximum-compression gzip of <input>
# (no name or time stamp inside, as Debian asks of man pages and changelogs).
function(overlay_gzip input output)
  get_filename_component(copy "${output}" NAME_WLE)
  get_filename_component(dir "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E copy "${input}" "${dir}/${copy}"
    COMMAND ${OVERLAY_GZIP} -9nf "${dir}/${copy}"
    DEPENDS "${input}"
    COMMENT "Compressing ${copy}"
    VERBATIM)
endfunction()

# Install rules for one tool; call from the tool's own directory.
function(overlay_install_tool tool id)
  set(src "${CMAKE_CURRENT_SOURCE_DIR}")
  set(bin "${CMAKE_CURRENT_BINARY_DIR}")

  # The program announces the same id (QGuiApplication::setDesktopFileName):
  # launcher, metainfo and icon are found through it, so a renamed id in one
  # place only must stop the build.
  file(READ "${src}/main.cpp" main_source)
  string(FIND "${main_source}" "\"${id}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${tool}/main.cpp does not use the desktop id ${id}")
  endif()
  foreach(f "${id}.desktop" "${id}.metainfo.xml" "${tool}.1")
    if(NOT EXISTS "${src}/${f}")
      message(FATAL_ERROR "${tool}: ${f} is missing")
    endif()
  endforeach()

  set(icons "")
  foreach(size IN LISTS OVERLAY_ICON_SIZES)
    list(APPEND icons "${bin}/icons/${size}x${size}/apps/${id}.png")
    install(FILES "${bin}/icons/${size}x${size}/apps/${id}.png"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_command(OUTPUT ${icons}
    COMMAND makeicons ${tool} ${id} "${bin}/icons" ${OVERLAY_ICON_SIZES}
    DEPENDS makeicons
    COMMENT "Drawing the ${tool} theme icons"
    VERBATIM)
  overlay_gzip("${src}/${tool}.1" "${bin}/man/${tool}.1.gz")
  add_custom_target(${tool}_data ALL DEPENDS ${icons} "${bin}/man/${tool}.1.gz")

  install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES "${src}/${id}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES "${src}/${id}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES "${bin}/man/${tool}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  set_property(GLOBAL APPEND PROPERTY OVERLAY_INSTALLED_TOOLS "${tool}=${id}")
endfunction()

# Files of the package as a whole.
overlay_gzip("${PROJECT_SOURCE_DIR}/packaging/changelog" "${PROJECT_BINARY_DIR}/packaging/changelog.gz")
add_custom_target(overlay_doc_data ALL DEPENDS "${PROJECT_BINARY_DIR}/packaging/changelog.gz")
install(FILES packaging/copyright "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- Debian package: cpack -G DEB from a release build ----------------------
set(OVERLAY_PACKAGE_MAINTAINER "Overlay tools developers <overlaytools@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME overlaytools)
set(CPACK_PACKAGE_VENDOR "Overlay tools developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Screen overlay rulers for reading charts")
# CPack turns this into the control file's form: a space before each line, a
# lone full stop for the empty line; lines that already start with a space
# (the list) are kept as they stand.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Three small tools that lay reference lines over whatever else is
on the screen, such as a chart drawn by another program. Each is one
borderless window whose only visible, clickable parts are a striped
control strip and thin lines; the rest of the window lets the program
beneath show through and take the clicks.

 - guideline: one horizontal line in three weights;
 - rangeruler: top, bottom and movable middle lines, with the value at the
   middle line interpolated from the typed values of the other two;
 - slopeline: one line at an adjustable slope, upwards or downwards.

Each tool is one window with no options and no settings; its manual
page tells how to use the control strip.")
set(CPACK_PACKAGE_CONTACT "${OVERLAY_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OVERLAY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform: in a Wayland session other than GNOME the tools run as
# Wayland clients, and fall back to XWayland without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_GENERATOR DEB)
include(CPack)
