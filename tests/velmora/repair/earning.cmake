# Repair income and the parts and income lists.
velmora_add_test(NAME earning_bill_test SOURCES earning_bill_test.cpp earning_fixture.h LIBS velmora_repair velmora_apptestsupport POSTGRES)
target_compile_definitions(earning_bill_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
velmora_add_test(NAME repair_lists_test SOURCES repair_lists_test.cpp earning_fixture.h LIBS velmora_repair velmora_apptestsupport POSTGRES)
target_compile_definitions(repair_lists_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
