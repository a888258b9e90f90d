# Run by tirn_embed_joined_text (cmake -P): writes OUTPUT, the files named in
# LIST joined in order, byte for byte.
get_filename_component(folder ${LIST} DIRECTORY)
file(STRINGS ${LIST} names)
set(content "")
foreach(name ${names})
  file(READ ${folder}/${name} part)
  string(APPEND content "${part}")
endforeach()
# Rewrite only on change, so that dependants are not rebuilt needlessly.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
