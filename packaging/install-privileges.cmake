# Run by `make install` after the files are in place: as the package's postinst does,
# the clock setter goes to root and the system group quorvel, mode 0750, with the file
# capability cap_sys_time=p (last: a change of owner clears it); the window holds
# nothing, and a capability an earlier installation gave it is taken back. Staging for
# a package (DESTDIR set) and installing as another user change nothing.
set(program "$ENV{DESTDIR}${QUORVEL_INSTALLED_PROGRAM}")
set(setter "$ENV{DESTDIR}${QUORVEL_INSTALLED_SETTER}")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged: ${setter} keeps its mode; the package sets its group and capability.")
elseif(NOT uid STREQUAL "0")
  message(STATUS "Not root: ${setter} has no cap_sys_time, so syncing will be refused.")
else()
  execute_process(COMMAND setcap -r "${program}" OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND getent group quorvel OUTPUT_QUIET RESULT_VARIABLE missing)
  if(missing)
    execute_process(COMMAND groupadd --system quorvel COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND chown root:quorvel "${setter}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND chmod 0750 "${setter}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND setcap cap_sys_time+p "${setter}" RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "Could not give ${setter} cap_sys_time: syncing will be refused.")
  else()
    message(STATUS "${setter}: root and the group quorvel may set the clock with it.")
  endif()
endif()
