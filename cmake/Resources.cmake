# The built resource folders live in build/Resources; every tool or data folder that fills them
# registers its custom target here, and the aggregate target `resources` depends on all of them.
set(HOP_RESOURCE_DIR ${CMAKE_BINARY_DIR}/Resources CACHE INTERNAL "built resources")
file(MAKE_DIRECTORY ${HOP_RESOURCE_DIR})

# hop_register_resources(<target>): <target> writes files under HOP_RESOURCE_DIR.
function(hop_register_resources target)
  set_property(GLOBAL APPEND PROPERTY HOP_RESOURCE_TARGETS ${target})
endfunction()

# hop_copy_resources(<name> <folder> <files...>): copies source files into Resources/<folder>.
function(hop_copy_resources name folder)
  set(outputs)
  foreach(src ${ARGN})
    get_filename_component(fname ${src} NAME)
    set(out ${HOP_RESOURCE_DIR}/${folder}/${fname})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${HOP_RESOURCE_DIR}/${folder}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${out}
      DEPENDS ${src} VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${name} DEPENDS ${outputs})
  hop_register_resources(${name})
endfunction()

function(hop_finish_resources)
  get_property(targets GLOBAL PROPERTY HOP_RESOURCE_TARGETS)
  add_custom_target(resources ALL)
  if(targets)
    add_dependencies(resources ${targets})
  endif()
  if(TARGET resources_for_tests)
    add_dependencies(resources_for_tests resources)
  endif()
  if(TARGET hopstone)
    add_dependencies(hopstone resources)
  endif()
endfunction()
