# The tools a cross build (the WebAssembly module) runs on the build machine,
# from a native build of this same project in <build>/host: the generators
# of construction/, which write the tables the translator compiles in, and the
# native vostrel, which the module's tests compare with byte for byte. The
# native build is refreshed on every build of the cross build, so both stay
# in step with the sources.
include(ExternalProject)

# Every program of construction/ that the build runs: the generators, each
# construction/gen_NAME.cpp built as gen_NAME.
file(GLOB generator_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/construction/gen_*.cpp)
set(VOSTREL_HOST_TOOLS)
foreach(source IN LISTS generator_sources)
  get_filename_component(tool ${source} NAME_WE)
  list(APPEND VOSTREL_HOST_TOOLS ${tool})
endforeach()

set(VOSTREL_HOST_DIR ${PROJECT_BINARY_DIR}/host)
set(VOSTREL_HOST_VOSTREL ${VOSTREL_HOST_DIR}/vostrel CACHE INTERNAL "the native vostrel")
set(host_tool_files)
foreach(tool IN LISTS VOSTREL_HOST_TOOLS)
  list(APPEND host_tool_files ${VOSTREL_HOST_DIR}/construction/${tool})
endforeach()

ExternalProject_Add(
  vostrel_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${VOSTREL_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DVOSTREL_BUILD_TESTS=OFF
             -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${VOSTREL_HOST_TOOLS} vostrel
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${host_tool_files} ${VOSTREL_HOST_VOSTREL}
  INSTALL_COMMAND "")

foreach(tool IN LISTS VOSTREL_HOST_TOOLS)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${VOSTREL_HOST_DIR}/construction/${tool})
  add_dependencies(${tool} vostrel_host)
endforeach()
