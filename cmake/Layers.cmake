# Every include points down the order of src/README.md. The table names, for each folder of
# src/ and for server/, the folders its files may include (its own always); a platform's headers
# belong to its backend alone. Checked at every build, over the files each library is made of.
set(ORVAN_LAYERS
  "services:"
  "recording:services"
  "state:services"
  "game:state,services"
  "menu:state,services"
  "program:menu,game,state,services"
  "bots:game,state,services"
  "input:game,menu,state,recording,services"
  "rooms:services"
  "online:rooms,program,menu,game,state,recording,services"
  "room_client:online,rooms,services"
  "backends/shared:online,services"
  "backends/headless:backends/shared,room_client,rooms,online,recording,services"
  "backends/window:backends/shared,room_client,rooms,online,input,state,recording,services"
  "backends/page:backends/shared,room_client,rooms,online,input,state,recording,services"
  "options:bots,recording,services"
  "programs:options,bots,backends/window,backends/page,backends/headless,backends/shared,room_client,rooms,online,input,program,menu,game,state,recording,services"
  # orvan-server, beside src/: the rooms' protocol and plain code, never a backend.
  "server:rooms,options,recording,services")
# System headers only one backend may include: SDL and X for the window, Emscripten for the page.
set(ORVAN_PLATFORM_HEADERS
  "backends/window:^(SDL2?/|SDL[_.]|X11/)"
  "backends/page:^emscripten")
# The services' own view of the running backend: for the services, tests and tools only.
set(ORVAN_SERVICES_ONLY_HEADERS "services/active_backend.h")

set(ORVAN_LAYER_CHECK "${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake")
set(ORVAN_LAYER_TABLE "${CMAKE_BINARY_DIR}/layers.cmake")
file(WRITE "${ORVAN_LAYER_TABLE}"
  "set(LAYERS \"${ORVAN_LAYERS}\")\n"
  "set(PLATFORM_HEADERS \"${ORVAN_PLATFORM_HEADERS}\")\n"
  "set(SERVICES_ONLY_HEADERS \"${ORVAN_SERVICES_ONLY_HEADERS}\")\n"
  "set(SOURCE_ROOTS \"${PROJECT_SOURCE_DIR}/src/;${PROJECT_SOURCE_DIR}/\")\n")

# Makes `target` depend on a check of `files` (absolute paths under src/ or server/).
function(orvan_check_layers target)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.layers")
  set(list "${CMAKE_CURRENT_BINARY_DIR}/${target}.layers-files")
  file(WRITE "${list}" "${ARGN}")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DLIST=${list}" "-DTABLE=${ORVAN_LAYER_TABLE}" "-DSTAMP=${stamp}"
            -P "${ORVAN_LAYER_CHECK}"
    DEPENDS ${ARGN} "${ORVAN_LAYER_CHECK}" "${ORVAN_LAYER_TABLE}"
    COMMENT "Checking that ${target} includes only what lies below it"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_layers)
endfunction()
