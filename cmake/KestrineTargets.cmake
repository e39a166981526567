# Shared settings for the project's own targets.

function(kestrine_warnings target)
  # Win32 structs are set up as {sizeof s} with the rest zeroed: that idiom is fine.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

# Turns a host path into the path Wine sees for it (drive Z: is the host's root).
function(kestrine_wine_path out host_path)
  string(REPLACE "/" "\\\\" p "${host_path}")
  set(${out} "Z:${p}" PARENT_SCOPE)
endfunction()

# A Windows test executable, run by CTest through Wine.
#   kestrine_add_wine_test(NAME name SOURCES ... [LIBS ...] [SERIAL] [TIMEOUT s])
function(kestrine_add_wine_test)
  cmake_parse_arguments(T "SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  kestrine_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
  kestrine_wine_path(build_dir "${CMAKE_BINARY_DIR}")
  kestrine_wine_path(source_dir "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${T_NAME} PRIVATE
    "KESTRINE_BUILD_DIR=L\"${build_dir}\""
    "KESTRINE_SOURCE_DIR=L\"${source_dir}\"")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_SERIAL)
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL ON)
  endif()
endfunction()
