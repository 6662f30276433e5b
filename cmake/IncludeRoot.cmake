# Each library is compiled, and compiles its users, against an include root of its own that holds
# one entry: a link named after the library's folder. "core/X.h" thus resolves wherever the core
# is linked, while a header above it ("ui/X.h" in the core) is not found at all, so no lower
# folder can include an upper one, even by mistake.
#
# tessor_include_root(TARGET FOLDER): exposes PROJECT_SOURCE_DIR/FOLDER (FOLDER may be nested,
# like ui/widgets) as "FOLDER/..." to TARGET and, as a usage requirement, to what links it.
function(tessor_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
  # Made afresh: a root left by an older layout may hold a link to a folder where this one now
  # wants a nested link, and the nested link would then be made inside the source tree.
  file(REMOVE_RECURSE ${root})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()
