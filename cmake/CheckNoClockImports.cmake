# Fails when PROGRAM imports SetSystemTime or SetLocalTime: a test program must carry
# its own (tests/WindowsClockInterceptor.cpp), so that no test can set the clock.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
if(imports MATCHES "Set(System|Local)Time")
  message(FATAL_ERROR "${PROGRAM} imports ${CMAKE_MATCH_0}: no test program may reach the real clock call")
endif()
