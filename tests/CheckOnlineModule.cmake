# The window program in a folder without its online module: it starts, says in
# Turkish on stderr that the module could not be loaded when it first needs it
# (the advertisement feed after the first paint), and goes on running.
set(work ${WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/bin ${work}/tmp)
file(COPY ${PROGRAM} DESTINATION ${work}/bin)
get_filename_component(name ${PROGRAM} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${work}/tmp ${work}/bin/${name}
    TIMEOUT 6 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${work})
if(NOT err MATCHES "Programın ağ ve geçmiş işlerini yapan parçası \\(tarvena-online\\.so\\) yüklenemedi; aranan yerler: ")
    message(FATAL_ERROR "no Turkish line about the missing module (status ${rc}):\n${err}")
endif()
if(NOT rc MATCHES "[Tt]ime")
    message(FATAL_ERROR "the program ended without its module (status ${rc}):\n${err}")
endif()
