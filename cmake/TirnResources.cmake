# tirn_add_resources(<target> <bundle.gresource.xml> <c_name>)
#
# Compiles a GResource bundle (files listed in the XML, relative to the XML's
# folder) into C source and header linked into <target>. The bundle is
# registered by hand: code calls <c_name>_register_resource() once before the
# first lookup, which also keeps the linker from dropping the bundle out of a
# static library. The header is included as "resources/<c_name>.h".
find_program(TIRN_GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

function(tirn_add_resources target xml c_name)
  get_filename_component(xml ${xml} ABSOLUTE)
  get_filename_component(source_dir ${xml} DIRECTORY)
  # One folder per bundle, so a target's include path shows only its own.
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/resources/${c_name})
  set(out_c ${out_dir}/${c_name}.c)
  set(out_h ${out_dir}/resources/${c_name}.h)
  execute_process(
    COMMAND ${TIRN_GLIB_COMPILE_RESOURCES} --generate-dependencies --sourcedir=${source_dir} ${xml}
    OUTPUT_VARIABLE deps OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Cannot read the resource bundle ${xml}")
  endif()
  string(REPLACE "\n" ";" deps "${deps}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${xml})
  add_custom_command(
    OUTPUT ${out_c} ${out_h}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/resources
    COMMAND ${TIRN_GLIB_COMPILE_RESOURCES} --generate-source --manual-register
            --c-name ${c_name} --sourcedir=${source_dir} --target=${out_c} ${xml}
    COMMAND ${TIRN_GLIB_COMPILE_RESOURCES} --generate-header --manual-register
            --c-name ${c_name} --sourcedir=${source_dir} --target=${out_h} ${xml}
    DEPENDS ${xml} ${deps}
    COMMENT "Compiling the resource bundle ${c_name}")
  target_sources(${target} PRIVATE ${out_c} ${out_h})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
