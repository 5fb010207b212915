# Installs the public headers (every header of the source tree outside the internal/
# folders) under one folder, <prefix>/include/qzchem, so that <prefix>/include is the
# only include folder a program needs. In the source tree the headers name each other
# from the source root ("chem/model/mol.h"); installed, they do so through the qzchem/
# folder ("qzchem/chem/model/mol.h"), and the entry headers of src/qzchem/ sit at the top
# of it (<qzchem/qzchem.h>, <qzchem/io.h>, ...).
#
# Run by cmake --install, with QZ_HEADER_SOURCE_DIR (the source tree's src/) and
# QZ_HEADER_DESTINATION (relative to the install prefix) set.
if(IS_ABSOLUTE "${QZ_HEADER_DESTINATION}")
  set(destination "$ENV{DESTDIR}${QZ_HEADER_DESTINATION}")
else()
  set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QZ_HEADER_DESTINATION}")
endif()

# The top folders of the source tree other than qzchem/ itself: includes that start
# with one of them gain the qzchem/ prefix.
file(GLOB entries RELATIVE "${QZ_HEADER_SOURCE_DIR}" "${QZ_HEADER_SOURCE_DIR}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${QZ_HEADER_SOURCE_DIR}/${entry}" AND NOT entry STREQUAL "qzchem")
    list(APPEND folders "${entry}")
  endif()
endforeach()
list(JOIN folders "|" folder_pattern)

file(GLOB_RECURSE headers RELATIVE "${QZ_HEADER_SOURCE_DIR}" "${QZ_HEADER_SOURCE_DIR}/*.h")
foreach(header IN LISTS headers)
  if(header MATCHES "(^|/)internal/")
    continue()
  endif()
  string(REGEX REPLACE "^qzchem/" "" target "${header}")
  file(READ "${QZ_HEADER_SOURCE_DIR}/${header}" text)
  string(REGEX REPLACE "#([ \t]*)include([ \t]*)\"(${folder_pattern})/" "#\\1include\\2\"qzchem/\\3/"
         text "${text}")
  set(path "${destination}/${target}")
  # Unchanged headers keep their time stamps, so that a reinstall rebuilds nothing.
  set(old_text "")
  if(EXISTS "${path}")
    file(READ "${path}" old_text)
  endif()
  if(old_text STREQUAL text)
    message(STATUS "Up-to-date: ${path}")
  else()
    message(STATUS "Installing: ${path}")
    file(WRITE "${path}" "${text}")
  endif()
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
endforeach()
