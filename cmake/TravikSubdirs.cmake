# Adds every direct subfolder of the calling folder that has a CMakeLists.txt,
# so that a new layer or test folder needs no edit of its parent.
function(travik_add_all_subdirectories)
  file(GLOB _entries LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _entries)
  foreach(_entry IN LISTS _entries)
    if(IS_DIRECTORY "${_entry}" AND EXISTS "${_entry}/CMakeLists.txt")
      add_subdirectory("${_entry}")
    endif()
  endforeach()
endfunction()
