# Sources are picked up by globbing, so adding a file needs no edit here.

# rb_sources(OUT DIRS...): every .cpp below the given folders (relative to the current source
# folder; none given: the folder itself).
function(rb_sources out)
  set(dirs ${ARGN})
  if(NOT dirs)
    set(dirs ".")
  endif()
  set(srcs "")
  foreach(d ${dirs})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# rb_library(NAME [DIRS d...] [DEPS ...]): one static library from the folders' sources.
function(rb_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  rb_sources(srcs ${ARG_DIRS})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# rb_test(NAME [DIRS d...] DEPS ...): one GoogleTest executable from the folders' sources,
# registered with CTest case by case.
function(rb_test name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  rb_sources(srcs ${ARG_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE RB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "RB_RESOURCES=${CMAKE_SOURCE_DIR}/resources")
endfunction()

# rb_bench(NAME [DIRS d...] DEPS ...): one Google Benchmark executable.
function(rb_bench name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  rb_sources(srcs ${ARG_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
