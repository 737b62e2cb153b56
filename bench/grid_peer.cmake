# The peer is Qt's own SQL model over its SQLite driver, needed by this benchmark alone.
find_package(Qt6 REQUIRED COMPONENTS Sql)
carvantel_bench(grid_peer dataaccess toolkit_gui Qt6::Sql)
