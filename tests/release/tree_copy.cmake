# Helpers of the tests that build the tree again in another folder and check that no build
# folder shows in what comes out (the release package, the SDK archive).

# ks_copy_tree(<from> <to>): the tree without its build folders and version-control data.
function(ks_copy_tree from to)
  file(MAKE_DIRECTORY ${to})
  file(GLOB entries RELATIVE ${from} ${from}/* ${from}/.clang-format)
  list(FILTER entries EXCLUDE REGEX "^(build|out|node_modules|\\.git)$")
  foreach(e IN LISTS entries)
    file(COPY ${from}/${e} DESTINATION ${to})
  endforeach()
endfunction()

# ks_check_no_build_paths(<file> <failed-var> <folder>...): appends to <failed-var> for each
# folder whose path stands in the file.
function(ks_check_no_build_paths file failed_var)
  set(failed "${${failed_var}}")
  file(STRINGS ${file} paths REGEX "/")
  foreach(folder IN LISTS ARGN)
    string(FIND "${paths}" "${folder}" at)
    if(at GREATER_EQUAL 0)
      string(APPEND failed "${file} holds the build path ${folder}\n")
    endif()
  endforeach()
  set(${failed_var} "${failed}" PARENT_SCOPE)
endfunction()
