# The peer is Qt's own SQL model over its SQLite driver, needed by this benchmark alone.
find_package(Qt6 REQUIRED COMPONENTS Sql)
carvantel_bench(grid_peer dataaccess toolkit_gui Qt6::Sql)
# A small run with the test suites shows both sides still show the same rows; the sizes that are
# measured are run by hand in a Release build.
if(CARVANTEL_TESTS)
  add_test(NAME bench_grid_peer_smoke COMMAND bench_grid_peer --rows=2000 --runs=1)
  set_tests_properties(bench_grid_peer_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
endif()
