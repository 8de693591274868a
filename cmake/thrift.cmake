# The tray link's interface definition is compiled by the Thrift compiler at build time; the
# generated C++ joins vdbcore (and the demo suite's tray service, which includes the same
# headers from generated/traylink).
set(VDB_THRIFT_IDL "${CMAKE_SOURCE_DIR}/traylink/qtray.thrift")
set(VDB_THRIFT_OUT "${CMAKE_BINARY_DIR}/generated/traylink")
set(VDB_THRIFT_SOURCES
    "${VDB_THRIFT_OUT}/QTrayService.cpp"
    "${VDB_THRIFT_OUT}/QTrayClient.cpp"
    "${VDB_THRIFT_OUT}/qtray_types.cpp")
set(VDB_THRIFT_HEADERS
    "${VDB_THRIFT_OUT}/QTrayService.h"
    "${VDB_THRIFT_OUT}/QTrayClient.h"
    "${VDB_THRIFT_OUT}/qtray_types.h")
if(NOT VDB_THRIFT_COMPILER)
    set(VDB_THRIFT_COMPILER thrift)
endif()
file(MAKE_DIRECTORY "${VDB_THRIFT_OUT}")
add_custom_command(
    OUTPUT ${VDB_THRIFT_SOURCES} ${VDB_THRIFT_HEADERS}
    COMMAND "${VDB_THRIFT_COMPILER}" --gen cpp:no_skeleton -out "${VDB_THRIFT_OUT}" "${VDB_THRIFT_IDL}"
    DEPENDS "${VDB_THRIFT_IDL}"
    COMMENT "Generating the tray interface with the Thrift compiler"
    VERBATIM)
# The generated code is not ours to keep warning-free.
set_source_files_properties(${VDB_THRIFT_SOURCES} PROPERTIES GENERATED TRUE COMPILE_OPTIONS "-w")
target_sources(vdbcore PRIVATE ${VDB_THRIFT_SOURCES})
add_custom_target(vdb_thrift_generated DEPENDS ${VDB_THRIFT_SOURCES} ${VDB_THRIFT_HEADERS})
add_dependencies(vdbcore vdb_thrift_generated)
