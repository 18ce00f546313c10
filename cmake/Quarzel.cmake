# quarzel_add_test(NAME tst_x SOURCES a.cpp ... LIBS lib ... [GUI])
# One test executable per unit. GUI tests get a QApplication on the offscreen
# platform; the others a QCoreApplication. Tests are discovered when ctest runs,
# not at build time, so the build never starts a test binary. A parameterised
# case is named by its suite's name generator alone (NO_PRETTY_VALUES): CTest
# would otherwise append its parameter, which for a struct is a dump of bytes.
# Each property holds one value: the discovery splits a value that is a list.
function(quarzel_add_test)
    cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE quarzel_testsupport_gui)
    else()
        target_link_libraries(${T_NAME} PRIVATE quarzel_testsupport)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock quarzel_testhooks)
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8"
                   TIMEOUT 300)
    set_property(GLOBAL APPEND PROPERTY QUARZEL_TEST_PROGRAMS ${T_NAME})
endfunction()
