velmora_add_test(NAME parts_bill_test SOURCES parts_bill_test.cpp parts_fixture.h LIBS velmora_repair velmora_apptestsupport POSTGRES)
target_compile_definitions(parts_bill_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
