# Fails when a source includes a path with "..": such an include is found
# next to the including file whatever the include roots say, so it could
# reach a layer above.
# cmake -DSOURCE_DIR=<project root> -P check_relative_includes.cmake
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/engine/* ${SOURCE_DIR}/core/* ${SOURCE_DIR}/platform/* ${SOURCE_DIR}/app/*
  ${SOURCE_DIR}/tests/* ${SOURCE_DIR}/bench/* ${SOURCE_DIR}/fuzz/*)
list(FILTER sources INCLUDE REGEX "\\.(h|hh|hpp|c|cc|cpp|inc)$")
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes that climb out of their folder:\n${found}")
endif()
