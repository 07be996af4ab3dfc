# Shared settings for the project's targets.

function(corvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra
    $<$<CONFIG:Debug>:-Werror>)
  if(CORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# corvane_add_library(name [STATIC] SOURCES ... [LIBS ...] [QT])
# A static library whose headers are included as "folder/Header.h" from the source root.
function(corvane_add_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  corvane_target_defaults(${name})
  if(CORVANE_SANITIZE)
    # Whatever links an instrumented library needs the sanitizer runtimes.
    target_link_options(${name} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# corvane_add_test(name SOURCES ... [LIBS ...] [ENV VAR=value ...])
# A QtTest executable registered with ctest; it runs headless under a fixed locale.
function(corvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  corvane_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=en_US.UTF-8;LANG=en_US.UTF-8;TZ=UTC;${ARG_ENV}"
    TIMEOUT 300)
endfunction()
