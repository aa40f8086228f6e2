# vostrel_add_executable(<name> SOURCE <file>)
#
# Translates <file> with vostrel and compiles the "output.c" it writes into
# the executable <name>. The build re-runs the translation when the source or
# vostrel itself changes.
#
# vostrel always writes "output.c" into the directory it runs in, so each
# target gets a working directory of its own: two targets sharing one would
# race on that file in a parallel build.
#
# The generated program's `main` is an old-style definition with an implicit
# int return type. Recent compilers reject implicit int by default and C23
# drops old-style definitions, so the generated C is compiled as GNU C17 with
# exactly those complaints silenced, on these targets only. The mode is named
# explicitly rather than left to the compiler's default, which moves.
#
# vostrel is the target vostrel::vostrel: the freshly built translator inside
# the vostrel project, the installed one after find_package(vostrel).

include_guard(GLOBAL)
include(CheckCCompilerFlag)

# Options every C compiler of the GCC family gets for generated C.
set(VOSTREL_GENERATED_C_OPTIONS
    -std=gnu17 -Wno-implicit-int -Wno-error=implicit-int -Wno-old-style-definition)

function(_vostrel_generated_c_options out_var)
  set(options ${VOSTREL_GENERATED_C_OPTIONS})
  # Clang 15 and later also warn about definitions without prototypes.
  check_c_compiler_flag(-Wdeprecated-non-prototype VOSTREL_C_HAS_DEPRECATED_NON_PROTOTYPE)
  if(VOSTREL_C_HAS_DEPRECATED_NON_PROTOTYPE)
    list(APPEND options -Wno-deprecated-non-prototype)
  endif()
  set(${out_var} ${options} PARENT_SCOPE)
endfunction()

function(vostrel_add_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE" "")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCE)
    message(FATAL_ERROR "usage: vostrel_add_executable(<name> SOURCE <file>)")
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
  # vostrel reads standard input when its source cannot be opened, which
  # would stall the build; a missing source is a configuration error instead.
  if(NOT EXISTS "${source}" OR IS_DIRECTORY "${source}")
    message(FATAL_ERROR "vostrel_add_executable(${name}): no source file ${source}")
  endif()

  set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}.vostrel")
  file(MAKE_DIRECTORY "${work_dir}")
  add_custom_command(
    OUTPUT "${work_dir}/output.c"
    COMMAND vostrel::vostrel "${source}"
    DEPENDS "${source}" vostrel::vostrel
    WORKING_DIRECTORY "${work_dir}"
    COMMENT "Translating ${arg_SOURCE} with vostrel"
    VERBATIM)

  add_executable(${name} "${work_dir}/output.c")
  set_target_properties(${name} PROPERTIES C_STANDARD 17 C_STANDARD_REQUIRED ON C_EXTENSIONS ON)
  _vostrel_generated_c_options(options)
  target_compile_options(${name} PRIVATE ${options})
endfunction()
