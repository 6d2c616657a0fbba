# Fails when TARGET_FILE needs a library matching FORBIDDEN (a regular expression;
# by default Gui or Widgets, for a core test executable).
execute_process(COMMAND ldd ${TARGET_FILE} OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd failed on ${TARGET_FILE}")
endif()
if(NOT DEFINED FORBIDDEN)
    set(FORBIDDEN "libQt6(Gui|Widgets)")
endif()
if(libs MATCHES "${FORBIDDEN}")
    message(FATAL_ERROR "${TARGET_FILE} needs a library it must not (${FORBIDDEN}):\n${libs}")
endif()
