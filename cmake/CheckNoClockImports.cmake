# Fails when PROGRAM imports a function that sets the clock: only the clock setter may
# (quorvel-set-time). The window and every test program hold no such call; on Windows a
# test program carries its own SetSystemTime and SetLocalTime
# (tests/WindowsClockInterceptor.cpp), so that no test can set the clock.
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
  set(setters "(Set(System|Local)Time)")
else()
  execute_process(COMMAND ${NM} -D --undefined-only ${PROGRAM} OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
  set(setters " (adjtimex|clock_adjtime|clock_settime|ntp_adjtime|settimeofday|stime)(@|\n)")
endif()
if(imports MATCHES "${setters}")
  message(FATAL_ERROR "${PROGRAM} imports ${CMAKE_MATCH_1}: only the clock setter may set the clock")
endif()
