# Purchase and sales statistics.
velmora_add_test(NAME reports_stat_goods_test SOURCES stat_goods_purchase_test.cpp stat_goods_sales_test.cpp stat_goods_ranking_test.cpp LIBS velmora_reports velmora_apptestsupport POSTGRES)
target_compile_definitions(reports_stat_goods_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
