# corvane_embed_version_block(target NAME=VALUE ...)
# Generates the target's version block at build time (fixed version: the project version; string table "040904E4":
# the NAME=VALUE pairs) and links it into the target's ELF section ".corvane_version".
# The caller's directory must have enabled the ASM language.
function(corvane_embed_version_block target)
  set(block ${CMAKE_CURRENT_BINARY_DIR}/${target}.versionblock)
  set(section ${CMAKE_CURRENT_BINARY_DIR}/${target}.versionsection.S)
  add_custom_command(OUTPUT ${block}
    COMMAND corvane_versionblock ${block} ${PROJECT_VERSION} ${ARGN}
    DEPENDS corvane_versionblock
    COMMENT "Writing the version block of ${target} (${PROJECT_VERSION})"
    VERBATIM)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionSection.S.in ${section} @ONLY)
  # The dependency scanner does not see .incbin.
  set_source_files_properties(${section} PROPERTIES OBJECT_DEPENDS ${block})
  target_sources(${target} PRIVATE ${section} ${block})
endfunction()
