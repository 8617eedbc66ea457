# Installs a build tree into STAGE/usr and checks the result as a whole.
#   cmake -DBUILD_DIR=<build> -DSTAGE=<scratch dir> -DTOOLS="tool=id;..."
#         -DICON_SIZES="32;64;..." -P checkinstalltree.cmake
# Fails on a missing file, on any file nobody expects (a test program or a
# static library slipping into the install), and on AppStream's objections to
# the tree (a launchable without its desktop file, an icon it cannot find).

foreach(var BUILD_DIR STAGE TOOLS ICON_SIZES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${STAGE}/usr"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

set(expected usr/share/doc/overlaytools/copyright usr/share/doc/overlaytools/changelog.gz)
foreach(entry IN LISTS TOOLS)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 tool)
  list(GET pair 1 id)
  list(APPEND expected
    usr/bin/${tool}
    usr/share/applications/${id}.desktop
    usr/share/metainfo/${id}.metainfo.xml
    usr/share/man/man1/${tool}.1.gz)
  foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/${id}.png)
  endforeach()
endforeach()

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT found)
list(SORT expected)
set(missing ${expected})
list(REMOVE_ITEM missing ${found})
set(unexpected ${found})
list(REMOVE_ITEM unexpected ${expected})
if(missing)
  message(SEND_ERROR "not installed: ${missing}")
endif()
if(unexpected)
  message(SEND_ERROR "installed but not expected: ${unexpected}")
endif()

execute_process(COMMAND appstreamcli validate-tree --no-net --strict ${APPSTREAM_OVERRIDES} "${STAGE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(SEND_ERROR "appstreamcli validate-tree (${rc}):\n${out}")
endif()
