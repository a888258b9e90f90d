# tirn_embed_joined_text(<target> PARTS <list file> OUTPUT <file name>
#                        HEADER <include path> SYMBOL <name>)
#
# Joins the text files named in <list file> (one name a line, relative to
# the list's folder, in order) into <build>/generated/<folder of HEADER>/
# <file name>, and embeds the joined text as tirn_embed_text does. The list
# is read at configure time (an edit of it configures again); a listed file
# that is missing fails the configure. Sets <SYMBOL>_FILE in the caller to
# the joined file, for checks that want to read it.
include(TirnEmbedText)
set(TIRN_JOIN_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TirnJoinTextWrite.cmake)

function(tirn_embed_joined_text target)
  cmake_parse_arguments(JOIN "" "PARTS;OUTPUT;HEADER;SYMBOL" "" ${ARGN})
  set(list_file ${PROJECT_SOURCE_DIR}/${JOIN_PARTS})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  get_filename_component(folder ${list_file} DIRECTORY)
  file(STRINGS ${list_file} names)
  set(parts)
  foreach(name ${names})
    if(NOT EXISTS ${folder}/${name})
      message(FATAL_ERROR "${JOIN_PARTS} names ${name}, which does not exist")
    endif()
    list(APPEND parts ${folder}/${name})
  endforeach()
  get_filename_component(header_folder ${JOIN_HEADER} DIRECTORY)
  set(joined ${PROJECT_BINARY_DIR}/generated/${header_folder}/${JOIN_OUTPUT})
  set(header ${PROJECT_BINARY_DIR}/generated/${JOIN_HEADER})
  add_custom_command(
    OUTPUT ${joined} ${header}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUTPUT=${joined} -P ${TIRN_JOIN_TEXT_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${joined} -DOUTPUT=${header} -DSYMBOL=${JOIN_SYMBOL}
            -DSOURCE_NAME=${JOIN_PARTS} -P ${TIRN_EMBED_TEXT_SCRIPT}
    DEPENDS ${list_file} ${parts} ${TIRN_JOIN_TEXT_SCRIPT} ${TIRN_EMBED_TEXT_SCRIPT}
    COMMENT "Joining and embedding ${JOIN_PARTS}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/generated)
  set(${JOIN_SYMBOL}_FILE ${joined} PARENT_SCOPE)
endfunction()
