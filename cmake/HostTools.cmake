# The tools a cross build (the WebAssembly module) runs on the build machine,
# from a native build of this same project in <build>/host: gen_tables, which
# writes the parse tables, and the native vostrel, which the module's tests
# compare with byte for byte. The native build is refreshed on every build of
# the cross build, so both stay in step with the sources.
include(ExternalProject)

set(VOSTREL_HOST_DIR ${PROJECT_BINARY_DIR}/host)
set(VOSTREL_HOST_GEN_TABLES ${VOSTREL_HOST_DIR}/parser/lalr/gen_tables)
set(VOSTREL_HOST_VOSTREL ${VOSTREL_HOST_DIR}/vostrel CACHE INTERNAL "the native vostrel")

ExternalProject_Add(
  vostrel_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${VOSTREL_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DVOSTREL_BUILD_TESTS=OFF
             -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target gen_tables vostrel
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${VOSTREL_HOST_GEN_TABLES} ${VOSTREL_HOST_VOSTREL}
  INSTALL_COMMAND "")

add_executable(gen_tables IMPORTED GLOBAL)
set_target_properties(gen_tables PROPERTIES IMPORTED_LOCATION ${VOSTREL_HOST_GEN_TABLES})
add_dependencies(gen_tables vostrel_host)
