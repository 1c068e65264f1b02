# The web build's test set: the engine's and the game's suites that need no window or GL context,
# no second process and no JVM, each binary run whole under node on the real file system.
set(QUORVEL_WEB_TEST_DIRS
  engine/anim engine/core engine/input engine/mesh engine/navigation engine/physics engine/platform
  engine/spline engine/ui
  game game/wall
)
find_program(QUORVEL_NODE NAMES node nodejs REQUIRED)

# Tests left out under node, by binary (GoogleTest filter patterns), each with its reason.
# engine_core: a save killed midway needs a second process to kill (fork); on wasm32 a scene
#   object and its transform are both 128 bytes, one size class, so objects made in turn lie two
#   places apart, with their transforms between them, not side by side as on 64 bits (232, 192).
# engine_platform: the request tests serve their files from a forked loopback server.
set(QUORVEL_WEB_SKIP_engine_core_tests "PrefsCrash.*:ObjectMemoryTest.ObjectsMadeInTurnLieSideBySideAndAllAlignmentsHold")
set(QUORVEL_WEB_SKIP_engine_platform_tests "WebRequestTest.*")

function(quorvel_web_test name)
  # clang reads EXPECT_THROW(ref->Field, ...) as a value left unused; g++ does not.
  target_compile_options(${name} PRIVATE -Wno-unused-value)
  # Emscripten's Node.js programs load their .wasm through the file system; a Node.js with fetch
  # on would try fetch on a file path first.
  target_link_options(${name} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
  set(filter "")
  if(DEFINED QUORVEL_WEB_SKIP_${name})
    set(filter "--gtest_filter=-${QUORVEL_WEB_SKIP_${name}}")
  endif()
  add_test(NAME web.${name} COMMAND ${QUORVEL_NODE} --no-experimental-fetch $<TARGET_FILE:${name}> ${filter})
  set_tests_properties(web.${name} PROPERTIES LABELS web ENVIRONMENT "QUORVEL_ASSETS=${QUORVEL_ASSETS_DIR}")
endfunction()
