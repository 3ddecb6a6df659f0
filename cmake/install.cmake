# Where each file lands in an installed system. skewadj sets clocks, so it is
# an administrator's command; the companion programs are anyone's.
include(GNUInstallDirs)

set(SKEWADJ_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING
  "Folder of the systemd units, below the prefix unless absolute")
set(SKEWADJ_BASH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" CACHE STRING
  "Folder of the bash completions, below the prefix unless absolute")

install(TARGETS skewadj RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(TARGETS skewadj-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The status report may be defined anywhere in the tree: look for it once
# every target is known.
function(skewadj_install_status)
  if(TARGET skewadj-status)
    install(TARGETS skewadj-status RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL skewadj_install_status)

file(GLOB SKEWADJ_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.[1-8])
foreach(page ${SKEWADJ_MAN_PAGES})
  string(REGEX REPLACE ".*\\.([1-8])$" "\\1" section ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

foreach(command skewadj skewadj-sim skewadj-status)
  install(FILES ${CMAKE_SOURCE_DIR}/contrib/bash-completion/${command}
    DESTINATION ${SKEWADJ_BASH_COMPLETION_DIR})
endforeach()

# The README with its pages and every picture they show, in the folders the
# documents' relative links name.
install(FILES README.md NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB SKEWADJ_DOC_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${SKEWADJ_DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES demo/clock-error.svg demo/drift-history.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/demo)

# The units name the programs by their installed paths, which are known only
# at install time: `cmake --install --prefix` may choose another prefix.
install(CODE "
  set(unit_dir \"${SKEWADJ_SYSTEMD_UNIT_DIR}\")
  set(example_dir \"${CMAKE_INSTALL_DOCDIR}/examples\")
  set(sbin_dir \"${CMAKE_INSTALL_SBINDIR}\")
  set(bin_dir \"${CMAKE_INSTALL_BINDIR}\")
  foreach(dir_name unit_dir example_dir sbin_dir bin_dir)
    if(NOT IS_ABSOLUTE \"\${\${dir_name}}\")
      set(\${dir_name} \"\${CMAKE_INSTALL_PREFIX}/\${\${dir_name}}\")
    endif()
  endforeach()
  set(staged \"${CMAKE_BINARY_DIR}/installed-units\")
  file(MAKE_DIRECTORY \"\${staged}\")
  foreach(unit skewadj.service skewadj.timer skewadj-shutdown.service prometheus-textfile.conf)
    file(READ \"${CMAKE_SOURCE_DIR}/contrib/systemd/\${unit}\" text)
    string(REPLACE \"/usr/sbin/skewadj\" \"\${sbin_dir}/skewadj\" text \"\${text}\")
    string(REPLACE \"/usr/bin/skewadj-status\" \"\${bin_dir}/skewadj-status\" text \"\${text}\")
    file(WRITE \"\${staged}/\${unit}\" \"\${text}\")
  endforeach()
  file(INSTALL DESTINATION \"\${unit_dir}\" TYPE FILE
    FILES \"\${staged}/skewadj.service\" \"\${staged}/skewadj.timer\" \"\${staged}/skewadj-shutdown.service\")
  file(INSTALL DESTINATION \"\${example_dir}\" TYPE FILE
    FILES \"\${staged}/prometheus-textfile.conf\" \"${CMAKE_SOURCE_DIR}/contrib/systemd/skewadj-alerts.yml\")
")

# The service keeps its information file in systemd's state folder for it
# (StateDirectory=skewadj in skewadj.service), which the package makes at
# install. skewadj names the file when a run without -f finds none in the
# current folder, so the folder is compiled in from here.
set(SKEWADJ_STATE_DIR "/var/lib/skewadj" CACHE PATH
  "Folder of the service's information file, as the systemd units name it")
# The administrator's first step installs the file there, so the install makes
# the folder: root's and readable by all. The Debian package's own scripts
# make it instead, so that a removal of the package keeps it.
option(SKEWADJ_INSTALL_STATE_DIR "Make the service's folder at install" ON)
if(SKEWADJ_INSTALL_STATE_DIR)
  install(DIRECTORY DESTINATION ${SKEWADJ_STATE_DIR}
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/infofile/open_failure_posix.cpp PROPERTIES
  COMPILE_DEFINITIONS "SKEWADJ_SERVICE_INF_FILE=\"${SKEWADJ_STATE_DIR}/skewadj.inf\"")
