# Score label and result panel tests (included by this folder's CMakeLists.txt).
runflow_test(runflow_score_label_tests
  SOURCES test_score_label.cpp)
# Its own program: it replaces the process's operator new to count allocations.
runflow_test(runflow_score_label_heap_tests
  SOURCES test_score_label_heap.cpp)
runflow_test(runflow_result_panel_tests
  SOURCES test_result_panel.cpp)
