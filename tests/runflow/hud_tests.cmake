# Head-up display and sky: labels, touch rule, banners, back key, the sky by height, the textures a
# frame of play draws in a row; golden images of the display in each mode and language; the
# trimmed sky frames against their whole pictures.
runflow_test(runflow_hud_tests
  SOURCES test_hud.cpp test_sky.cpp test_play_textures.cpp)
runflow_test(runflow_hud_golden_tests
  SOURCES test_hud_golden.cpp test_trimmed_frames.cpp)
# Its own program: heap_counter replaces the process's operator new to count allocations.
runflow_test(runflow_hud_heap_tests
  SOURCES test_hud_heap.cpp
  LIBS heap_counter)

# The sky drawn in one pass against the same frame drawn layer by layer (EGL on Mesa).
kit_test(runflow_composed_sky_tests LABEL render
  SOURCES test_composed_sky.cpp
  LIBS game_test_support
  ENV "SKYHOP_TEST_ASSETS=${SKYHOP_ASSETS_DIR}")
target_include_directories(runflow_composed_sky_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
