# Fails when a client or benchmark source climbs out of its folder with
# #include "../...": that path would reach a header its layer does not see.
file(GLOB_RECURSE sources ${ROOT}/client/*.h ${ROOT}/client/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\./")
  if(lines)
    string(APPEND found "\n${source}: ${lines}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "Includes that climb out of their folder:${found}")
endif()
