# The source folders under src/ are one-way layers, each its own library:
#   platform -> store -> ports -> view -> lookup -> entry -> gui -> app
# A layer's headers are seen only by the layers that link it: each layer exports an include
# root of its own that holds just that folder (as a link), so "lookup/x.h" included from store/
# is not found and the build fails at the wrong-way include.

# Warnings for the project's own targets; -Werror with LEXMIRA_WERROR.
add_library(lexmira_warnings INTERFACE)
target_compile_options(lexmira_warnings INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${LEXMIRA_WERROR}>:-Werror>)

# lexmira_layer(FOLDER [SOURCES...] [DEPS layers-or-libraries...])
# Defines lexmira_<FOLDER> from src/<FOLDER>; DEPS are linked publicly.
function(lexmira_layer folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(lexmira_${folder} STATIC ${ARG_SOURCES})
  target_include_directories(lexmira_${folder} PUBLIC ${root})
  target_link_libraries(lexmira_${folder} PUBLIC ${ARG_DEPS} PRIVATE lexmira_warnings)
endfunction()
