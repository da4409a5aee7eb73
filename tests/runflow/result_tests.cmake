# Score label and result panel tests (included by this folder's CMakeLists.txt).
runflow_test(runflow_score_label_tests
  SOURCES test_score_label.cpp)
# Its own program: heap_counter replaces the process's operator new to count allocations.
runflow_test(runflow_score_label_heap_tests
  SOURCES test_score_label_heap.cpp
  LIBS heap_counter)
runflow_test(runflow_result_panel_tests
  SOURCES test_result_panel.cpp)
# Golden images of the panel, one program run once per language (the text table is filled once a
# process).
runflow_test(runflow_result_golden_tests
  SOURCES test_result_golden.cpp
  LANGS en ja ko)
target_include_directories(runflow_result_golden_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
