# Every include in the core points down: the game, the menu, the state, the shell's program
# and the shared services never include a backend or SDL, in whatever spelling. Checked at
# every build, over the files the core library is made of.
set(ORVAN_LAYER_CHECK "${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake")

# Makes `target` depend on a check of `files` (absolute paths).
function(orvan_check_layers target)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.layers")
  set(list "${CMAKE_CURRENT_BINARY_DIR}/${target}.layers-files")
  file(WRITE "${list}" "${ARGN}")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DLIST=${list}" "-DSTAMP=${stamp}" -P "${ORVAN_LAYER_CHECK}"
    DEPENDS ${ARGN} "${ORVAN_LAYER_CHECK}"
    COMMENT "Checking that ${target} includes no backend and no SDL header"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_layers)
endfunction()
