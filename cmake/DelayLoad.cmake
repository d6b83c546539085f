# Windows: system libraries that only a later action needs, bound at the first call of
# one of their functions instead of at start-up. For each, a delay-import library made
# at configure time from the toolchain's own import library, with the same functions,
# as the imported target Delayed::NAME. Whatever links one also gets the hook that
# loads these libraries from the system folder alone (sntp/os/IdDelayLoad_windows.cpp).
function(quorvel_delay_loaded name)
  find_library(QUORVEL_IMPORT_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
  set(folder ${CMAKE_BINARY_DIR}/delay-imports)
  set(library ${folder}/lib${name}.a)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${QUORVEL_IMPORT_${name}}
                  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "I __imp_[A-Za-z0-9_@]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(JOIN imports "\n" exports)
  file(WRITE ${folder}/${name}.def "LIBRARY ${name}.dll\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${folder}/${name}.def --output-delaylib ${library}
                          --dllname ${name}.dll COMMAND_ERROR_IS_FATAL ANY)
  add_library(Delayed::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(Delayed::${name} PROPERTIES IMPORTED_LOCATION ${library}
    INTERFACE_LINK_OPTIONS "-Wl,--undefined=__pfnDliNotifyHook2")
endfunction()
