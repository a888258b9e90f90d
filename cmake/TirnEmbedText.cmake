# tirn_embed_text(<target> INPUT <file> HEADER <include path> SYMBOL <name>)
#
# Turns a text file of the source tree into a C++ constant at build time:
# <build>/generated/<include path> declares `tirn::embedded::<name>`, a
# std::string_view over the file's bytes, unchanged (held as a byte array, so
# no character of the text needs escaping). The header is regenerated when
# the file changes, and <target> gets the generated folder on its include
# path.
set(TIRN_EMBED_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TirnEmbedTextWrite.cmake)

function(tirn_embed_text target)
  cmake_parse_arguments(EMBED "" "INPUT;HEADER;SYMBOL" "" ${ARGN})
  set(input ${PROJECT_SOURCE_DIR}/${EMBED_INPUT})
  set(output ${PROJECT_BINARY_DIR}/generated/${EMBED_HEADER})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${EMBED_SYMBOL}
            -DSOURCE_NAME=${EMBED_INPUT} -P ${TIRN_EMBED_TEXT_SCRIPT}
    DEPENDS ${input} ${TIRN_EMBED_TEXT_SCRIPT}
    COMMENT "Embedding ${EMBED_INPUT}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/generated)
endfunction()
