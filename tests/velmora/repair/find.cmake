# The repair search.
velmora_add_test(NAME repair_find_test SOURCES repair_find_test.cpp repair_find_fixture.h LIBS velmora_repair velmora_apptestsupport POSTGRES)
target_compile_definitions(repair_find_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
