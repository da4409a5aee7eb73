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
