# Stock status, stock count and price lists.
velmora_add_test(NAME reports_stat_stock_test SOURCES stat_stock_test.cpp LIBS velmora_reports velmora_apptestsupport POSTGRES)
target_compile_definitions(reports_stat_stock_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
velmora_add_test(NAME reports_stat_stock_adjust_test SOURCES stat_stock_adjust_test.cpp LIBS velmora_reports velmora_apptestsupport POSTGRES)
