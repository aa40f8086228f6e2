# vostrel_add_executable(<name> SOURCE <file> [STANDARD_C] [STRICT]
#                        [LINE_DIRECTIVES <ON|OFF>])
#
# Translates <file> with vostrel into <name>.vostrel.c in the current binary
# directory (one file per target, so targets never share one) and compiles it
# into the executable <name>; the target's property VOSTREL_C_FILE names that
# file. The build re-runs the translation when the source or vostrel itself
# changes.
#
# The translation reports its diagnostics located (--locations=always), so a
# build log shows FILE:LINE:COLUMN for each, which editors turn into links. A
# translation that stops early (a syntax error) fails the build: vostrel
# writes into a temporary file, which replaces <name>.vostrel.c only after a
# successful run, so the C file stays older than the source and the next
# build translates again. STRICT (--strict) fails the build on any repaired
# problem too.
#
# STANDARD_C has vostrel write `main` in standard C (--standard-c): the
# generated C then compiles in the project's own C mode with no options
# added.
#
# Without it, the generated program's `main` is an old-style definition with
# an implicit int return type. Recent compilers reject implicit int by
# default and C23 drops old-style definitions, so that C is compiled as GNU
# C17 with exactly those complaints silenced, on these targets only. The mode
# is named explicitly rather than left to the compiler's default, which moves.
#
# LINE_DIRECTIVES (--line-directives) puts #line lines in the C file, so the
# compiler's messages and a debugger name the source file and its lines. It
# is on by default in Debug builds (for multi-config generators, the
# translation is the same for every configuration, so there it is off unless
# asked for).
#
# vostrel is the target vostrel::vostrel: the freshly built translator inside
# the vostrel project, the installed one after find_package(vostrel).

include_guard(GLOBAL)
include(CheckCCompilerFlag)

# Options every C compiler of the GCC family gets for generated C with an
# old-style main.
set(VOSTREL_GENERATED_C_OPTIONS
    -std=gnu17 -Wno-implicit-int -Wno-error=implicit-int -Wno-old-style-definition)

function(_vostrel_generated_c_options out_var)
  set(options ${VOSTREL_GENERATED_C_OPTIONS})
  # Clang 15 and later also warn about definitions without prototypes. The
  # check's outcome is a detail of this function, not news for the user.
  set(CMAKE_REQUIRED_QUIET ON)
  check_c_compiler_flag(-Wdeprecated-non-prototype VOSTREL_C_HAS_DEPRECATED_NON_PROTOTYPE)
  if(VOSTREL_C_HAS_DEPRECATED_NON_PROTOTYPE)
    list(APPEND options -Wno-deprecated-non-prototype)
  endif()
  set(${out_var} ${options} PARENT_SCOPE)
endfunction()

function(vostrel_add_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STANDARD_C;STRICT" "SOURCE;LINE_DIRECTIVES" "")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCE)
    message(FATAL_ERROR
            "usage: vostrel_add_executable(<name> SOURCE <file> [STANDARD_C] [STRICT] "
            "[LINE_DIRECTIVES <ON|OFF>])")
  endif()
  if(NOT DEFINED arg_LINE_DIRECTIVES)
    set(arg_LINE_DIRECTIVES OFF)
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      set(arg_LINE_DIRECTIVES ON)
    endif()
  endif()
  if(NOT TARGET vostrel::vostrel)
    message(FATAL_ERROR "vostrel_add_executable(${name}): no vostrel; call find_package(vostrel)")
  endif()
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "C" IN_LIST languages)
    message(FATAL_ERROR "vostrel_add_executable(${name}): the project must enable the C language")
  endif()

  cmake_path(ABSOLUTE_PATH arg_SOURCE BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
             NORMALIZE OUTPUT_VARIABLE source)
  set(c_file "${CMAKE_CURRENT_BINARY_DIR}/${name}.vostrel.c")
  set(vostrel_options --locations=always)
  if(arg_STANDARD_C)
    list(APPEND vostrel_options --standard-c)
  endif()
  if(arg_STRICT)
    list(APPEND vostrel_options --strict)
  endif()
  if(arg_LINE_DIRECTIVES)
    list(APPEND vostrel_options --line-directives)
  endif()
  add_custom_command(
    OUTPUT "${c_file}"
    COMMAND vostrel::vostrel ${vostrel_options} -o "${c_file}.new" "${source}"
    COMMAND "${CMAKE_COMMAND}" -E rename "${c_file}.new" "${c_file}"
    DEPENDS "${source}" vostrel::vostrel
    COMMENT "Translating ${arg_SOURCE} with vostrel"
    VERBATIM)

  add_executable(${name} "${c_file}")
  set_target_properties(${name} PROPERTIES VOSTREL_C_FILE "${c_file}")
  if(NOT arg_STANDARD_C)
    set_target_properties(${name} PROPERTIES C_STANDARD 17 C_STANDARD_REQUIRED ON C_EXTENSIONS ON)
    _vostrel_generated_c_options(options)
    target_compile_options(${name} PRIVATE ${options})
  endif()
endfunction()
