# rv_package(<target> OUTPUT <file.rvp> FOLDER <dir> [VARIANT 1|2] [METHOD 0-4]
#            [CHECKED] [STORE <suffix>...])
# Builds a package archive from every file below FOLDER with the rvpack tool
# (members named by their paths inside the folder). METHOD packs the
# members (default 0: stored), STORE keeps members with those name endings
# stored, CHECKED adds check data to packed chunks. The archive is rebuilt
# when a file of the folder or rvpack changes; the same files always give
# the same bytes.
function(rv_package target)
  cmake_parse_arguments(ARG "CHECKED" "OUTPUT;FOLDER;VARIANT;METHOD" "STORE" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_FOLDER)
    message(FATAL_ERROR "rv_package(${target}): OUTPUT and FOLDER are required")
  endif()
  if(NOT ARG_VARIANT)
    set(ARG_VARIANT 2)
  endif()
  if(NOT ARG_METHOD)
    set(ARG_METHOD 0)
  endif()
  set(flags -v ${ARG_VARIANT} -m ${ARG_METHOD})
  if(ARG_CHECKED)
    list(APPEND flags -c)
  endif()
  foreach(suffix IN LISTS ARG_STORE)
    list(APPEND flags -s ${suffix})
  endforeach()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${ARG_FOLDER}/*")
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND rvpack ${flags} "${ARG_OUTPUT}" "${ARG_FOLDER}"
    DEPENDS rvpack ${inputs}
    COMMENT "Packing ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${ARG_OUTPUT}")
endfunction()
