# Stock movement, distribution, price adjustment and compensation.
velmora_add_test(NAME reports_stat_movement_test SOURCES stat_movement_test.cpp LIBS velmora_reports velmora_apptestsupport POSTGRES)
target_compile_definitions(reports_stat_movement_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
velmora_add_test(NAME reports_stat_prices_test SOURCES stat_prices_test.cpp LIBS velmora_reports velmora_apptestsupport POSTGRES)
target_compile_definitions(reports_stat_prices_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
velmora_add_test(NAME reports_stat_compensate_test SOURCES stat_compensate_test.cpp LIBS velmora_reports velmora_apptestsupport POSTGRES)
