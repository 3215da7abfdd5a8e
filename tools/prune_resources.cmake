# Removes files of the built Resources folder that no source makes any more (a deleted level
# would otherwise stay in its pack folder and still be played). Run by the "resources" target:
#   cmake -DRESOURCES=<folder> -DMANIFEST=<file listing every made file> -P prune_resources.cmake
file(STRINGS ${MANIFEST} expected)
file(GLOB_RECURSE present LIST_DIRECTORIES false ${RESOURCES}/*)
foreach(file ${present})
  list(FIND expected ${file} index)
  if(index EQUAL -1)
    message(STATUS "Removing ${file}: no source makes it any more")
    file(REMOVE ${file})
  endif()
endforeach()
