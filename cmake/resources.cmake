# The INI texts live in resources/ as UTF-8; the program reads UTF-16LE with a byte-order
# mark, so they are converted at build time. The archive slots get an empty 7z archive
# until scripts/pack fills them.
set(VDB_RES_OUT "${CMAKE_BINARY_DIR}/generated/resources")
file(MAKE_DIRECTORY "${VDB_RES_OUT}")
set(VDB_RES_TOOL "${CMAKE_SOURCE_DIR}/scripts/resource-text.py")
set(VDB_RES_OUTPUTS)
foreach(name texts actions times)
    add_custom_command(
        OUTPUT "${VDB_RES_OUT}/${name}.u16"
        COMMAND python3 "${VDB_RES_TOOL}" utf16 "${CMAKE_SOURCE_DIR}/resources/${name}.ini" "${VDB_RES_OUT}/${name}.u16"
        DEPENDS "${CMAKE_SOURCE_DIR}/resources/${name}.ini" "${VDB_RES_TOOL}"
        VERBATIM)
    list(APPEND VDB_RES_OUTPUTS "${VDB_RES_OUT}/${name}.u16")
endforeach()
add_custom_command(
    OUTPUT "${VDB_RES_OUT}/empty.7z"
    COMMAND python3 "${VDB_RES_TOOL}" empty7z "${VDB_RES_OUT}/empty.7z"
    DEPENDS "${VDB_RES_TOOL}"
    VERBATIM)
list(APPEND VDB_RES_OUTPUTS "${VDB_RES_OUT}/empty.7z")
add_custom_target(vdb_resources DEPENDS ${VDB_RES_OUTPUTS})

set(VDB_RESOURCE_RC "${CMAKE_SOURCE_DIR}/resources/installer.rc")
file(GLOB VDB_RESOURCE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/*.rc"
    "${CMAKE_SOURCE_DIR}/resources/*.png" "${CMAKE_SOURCE_DIR}/resources/*.ico"
    "${CMAKE_SOURCE_DIR}/resources/*.manifest")
set_source_files_properties("${VDB_RESOURCE_RC}" PROPERTIES
    OBJECT_DEPENDS "${VDB_RES_OUTPUTS};${VDB_RESOURCE_FILES}")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${VDB_RES_OUT} -I${CMAKE_SOURCE_DIR}/resources")
