# The client code of a Wayland protocol description, as an object library
# `target` to link in, and its header, `name`-client-protocol.h, whose path
# goes to `header_var`. The generated code is C and not ours to warn about.
function(wayland_client_protocol target xml name header_var)
  set(header "${CMAKE_CURRENT_BINARY_DIR}/${name}-client-protocol.h")
  set(code "${CMAKE_CURRENT_BINARY_DIR}/${name}-protocol.c")
  add_custom_command(OUTPUT "${header}"
    COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${header}"
    DEPENDS "${xml}" VERBATIM)
  add_custom_command(OUTPUT "${code}"
    COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${code}"
    DEPENDS "${xml}" VERBATIM)
  add_library(${target} OBJECT "${code}")
  target_link_libraries(${target} PRIVATE PkgConfig::WAYLAND_CLIENT)
  set(${header_var} "${header}" PARENT_SCOPE)
endfunction()
