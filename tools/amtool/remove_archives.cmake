# remove_archives.cmake -- deletes RES_DIR/<folder>.am wherever RES_DIR/<folder>/ exists.
# Run when the build ships loose resource files, so that archives packed by an
# earlier build do not keep shadowing the folders.
file(GLOB archives LIST_DIRECTORIES false "${RES_DIR}/*.am")
foreach(archive IN LISTS archives)
  string(REGEX REPLACE "\\.am$" "" folder "${archive}")
  if(IS_DIRECTORY "${folder}")
    file(REMOVE "${archive}")
  endif()
endforeach()
