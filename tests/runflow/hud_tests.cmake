# Head-up display and sky: labels, touch rule, banners, back key, the sky by height; golden
# images of the display in each mode and language.
runflow_test(runflow_hud_tests
  SOURCES test_hud.cpp test_sky.cpp)
runflow_test(runflow_hud_golden_tests
  SOURCES test_hud_golden.cpp)
# Its own program: it replaces the process's operator new to count allocations.
runflow_test(runflow_hud_heap_tests
  SOURCES test_hud_heap.cpp)
