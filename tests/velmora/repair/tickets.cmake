velmora_add_test(NAME ticket_schema_test SOURCES ticket_schema_test.cpp LIBS velmora_repair velmora_testsupport POSTGRES)
foreach(t ticket_window parameter_window repair_day)
  velmora_add_test(NAME ${t}_test SOURCES ${t}_test.cpp ticket_fixture.h LIBS velmora_repair velmora_apptestsupport POSTGRES)
  target_compile_definitions(${t}_test PRIVATE VELMORA_REPORT_DIR="${CMAKE_SOURCE_DIR}/velmora/report")
endforeach()
# The entry dialog's own cases, in the ticket window binary.
target_sources(ticket_window_test PRIVATE ticket_entry_test.cpp)
