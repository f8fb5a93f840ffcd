# quorvel_add_module(<name> DEPENDS <targets...>)
# One static library per src/ folder. Sources are the folder's .cpp/.c files and its Qt resource
# collections (.qrc), compiled in.
function(quorvel_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(quorvel_${name} STATIC ${sources})
  set_target_properties(quorvel_${name} PROPERTIES AUTORCC ON)
  target_include_directories(quorvel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quorvel_${name} PUBLIC ${ARG_DEPENDS} PRIVATE quorvel_build_settings ${ARG_PRIVATE_DEPENDS})
  target_precompile_headers(quorvel_${name} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:<QtCore/QString$<ANGLE-R>>" "$<$<COMPILE_LANGUAGE:CXX>:<QtCore/QDateTime$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<expected$<ANGLE-R>>" "$<$<COMPILE_LANGUAGE:CXX>:<optional$<ANGLE-R>>")
endfunction()

# quorvel_add_test_suite(<module> DEPENDS <targets...>)
# One GoogleTest executable per module, from the folder's .cpp files.
function(quorvel_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(quorvel_${name}_tests ${sources})
  target_link_libraries(quorvel_${name}_tests PRIVATE quorvel_build_settings quorvel_test_support ${ARG_DEPENDS})
  target_precompile_headers(quorvel_${name}_tests PRIVATE <gtest/gtest.h> <QtCore/QString> <QtCore/QDateTime>)
  gtest_discover_tests(quorvel_${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
