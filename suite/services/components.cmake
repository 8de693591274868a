# The demo suite's services and processes that the installer stops, restarts and ends (included
# by suite/CMakeLists.txt, so each call adds a component as the others do).
set(VDB_SUITE_SERVICES "${CMAKE_CURRENT_LIST_DIR}")

# The active-defense component hosts the tray service: it speaks the generated interface.
vdb_suite_program(activedefense safemon/DiDaviruRoruvor.exe WIN32
    SOURCES "${VDB_SUITE_SERVICES}/didaviruroruvor.cpp" "${VDB_SUITE_SERVICES}/service_host.cpp"
            "${CMAKE_BINARY_DIR}/generated/traylink/QTrayService.cpp"
            "${CMAKE_BINARY_DIR}/generated/traylink/qtray_types.cpp"
    LIBS ${VDB_THRIFT_LIBRARY} advapi32 user32 ws2_32)
target_include_directories(suite_safemon_DiDaviruRoruvor_exe PRIVATE "${CMAKE_BINARY_DIR}/generated")
target_include_directories(suite_safemon_DiDaviruRoruvor_exe SYSTEM PRIVATE
    ${VDB_THRIFT_INCLUDE} ${VDB_BOOST_INCLUDE} ${VDB_ALIAS_INCLUDE})
add_dependencies(suite_safemon_DiDaviruRoruvor_exe vdb_thrift_generated)

vdb_suite_program(kvservice KvService.exe WIN32
    SOURCES "${VDB_SUITE_SERVICES}/kvservice.cpp" "${VDB_SUITE_SERVICES}/service_host.cpp" LIBS advapi32)
vdb_suite_program(kvsafetray safemon/KvSafeTray.exe WIN32 SOURCES "${VDB_SUITE_SERVICES}/kvsafetray.cpp" LIBS shell32)
foreach(helper TarvoHxLiveUpd moduleupdate KvWatchdog)
    vdb_suite_program(helpers ${helper}.exe WIN32 SOURCES "${VDB_SUITE_SERVICES}/idle_process.cpp")
endforeach()
vdb_suite_program(sptool safemon/SpTool.exe WIN32
    SOURCES "${VDB_SUITE_SERVICES}/sptool.cpp" "${VDB_SUITE_SERVICES}/service_host.cpp" LIBS advapi32)
