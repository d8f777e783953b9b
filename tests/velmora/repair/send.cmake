velmora_add_test(NAME send_bill_test SOURCES send_bill_test.cpp LIBS velmora_repair velmora_apptestsupport POSTGRES)
target_compile_definitions(send_bill_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
velmora_add_test(NAME send_list_test SOURCES send_list_test.cpp LIBS velmora_repair velmora_apptestsupport POSTGRES)
target_compile_definitions(send_list_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
