# Fails when a core test executable needs a Gui or Widgets library.
execute_process(COMMAND ldd ${TARGET_FILE} OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd failed on ${TARGET_FILE}")
endif()
if(libs MATCHES "libQt6(Gui|Widgets)")
    message(FATAL_ERROR "${TARGET_FILE} links Qt Gui or Widgets:\n${libs}")
endif()
