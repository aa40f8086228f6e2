# Package configuration for find_package(vostrel): the installed translator as
# the imported executable vostrel::vostrel, the language server as
# vostrel::vostrel-lsp, and vostrel_add_executable() to
# build programs written in vostrel's source language.
include("${CMAKE_CURRENT_LIST_DIR}/vostrelTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/VostrelAddExecutable.cmake")
