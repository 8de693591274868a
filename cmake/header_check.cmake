# Every product header compiles on its own: one generated source per header that includes
# only it, compiled (never linked) as part of the build, so a header that relies on what its
# includer happened to include before it fails the build.
function(vdb_add_header_check target)
    set(sources)
    foreach(layer ${ARGN})
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/${layer}/*.h"
            "${CMAKE_SOURCE_DIR}/${layer}/*/*.h")
        foreach(header ${headers})
            string(MAKE_C_IDENTIFIER "${header}" name)
            set(source "${CMAKE_BINARY_DIR}/header-check/${name}.cpp")
            if(NOT EXISTS "${source}")
                file(WRITE "${source}" "#include \"${header}\"\n")
            endif()
            list(APPEND sources "${source}")
        endforeach()
    endforeach()
    add_library(${target} OBJECT ${sources})
    # The product's definitions and include folders, the dependencies' as system folders.
    target_link_libraries(${target} PRIVATE vdbcore)
endfunction()
