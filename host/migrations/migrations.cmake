# Embeds the stored migration texts into the core. The .sql files are kept byte for byte
# (see .gitattributes); the generated source repeats their bytes exactly.
set(PIRM_MIGRATION_TEXTS 0001_init)
foreach(name ${PIRM_MIGRATION_TEXTS})
  set(input ${CMAKE_CURRENT_SOURCE_DIR}/migrations/${name}.sql)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/migrations/migration_text_${name}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DFUNCTION=migration_text_${name}
            -DHEADER=migrations/migration_texts.h -P ${CMAKE_CURRENT_SOURCE_DIR}/migrations/embed_text.cmake
    DEPENDS ${input} ${CMAKE_CURRENT_SOURCE_DIR}/migrations/embed_text.cmake
    COMMENT "Embedding migration ${name}.sql"
    VERBATIM)
  target_sources(pirm_core PRIVATE ${output})
endforeach()
