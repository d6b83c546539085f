# Run by `make install` after the files are in place: as the package's postinst does,
# the installed program goes to root and the system group quorvel, mode 0754, with the
# file capability cap_sys_time=p (last: a change of owner clears it). Staging for a
# package (DESTDIR set) and installing as another user change nothing.
set(program "$ENV{DESTDIR}${QUORVEL_INSTALLED_PROGRAM}")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged: ${program} keeps its mode; the package sets its group and capability.")
elseif(NOT uid STREQUAL "0")
  message(STATUS "Not root: ${program} has no cap_sys_time, so syncing will be refused.")
else()
  execute_process(COMMAND getent group quorvel OUTPUT_QUIET RESULT_VARIABLE missing)
  if(missing)
    execute_process(COMMAND groupadd --system quorvel COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND chown root:quorvel "${program}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND chmod 0754 "${program}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND setcap cap_sys_time+p "${program}" RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "Could not give ${program} cap_sys_time: syncing will be refused.")
  else()
    message(STATUS "${program}: root and the group quorvel may start it and set the clock.")
  endif()
endif()
