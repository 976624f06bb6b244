# Turns a text file (a script the host adds to pages) into a C++ string_view constant at build
# time, so the script stays a file of its own and is still part of the program.
#
#   pirm_embed_text(<target> <file> <header> <symbol>)
#
# compiles a generated source that defines `const std::string_view <symbol>` (namespace
# included in the name, e.g. pirm::opener_click_script) declared in <header>.
function(pirm_embed_text target file header symbol)
  get_filename_component(input "${file}" ABSOLUTE)
  get_filename_component(stem "${file}" NAME)
  string(MAKE_C_IDENTIFIER "${stem}" stem)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${output} -DHEADER=${header} -DSYMBOL=${symbol}
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text_write.cmake"
    DEPENDS "${input}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text_write.cmake"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
