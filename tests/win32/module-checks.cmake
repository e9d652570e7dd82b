# Static checks of the Windows module vok-sfx.exe, read from its PE headers with the cross
# objdump. They never run the module, so they hold on machines that cannot execute the
# i686 build as well. Without an entry (no vok-sfx target) there is nothing to check.
if(NOT TARGET vok-sfx)
  return()
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  set(vok_machine i386)
  set(vok_objdump_name i686-w64-mingw32-objdump)
  # The archive is found by a search over the first 512 KiB of the installer, so the
  # module must leave ample room for the override block in front of it.
  set(vok_size_limit 262144)
else()
  set(vok_machine x86-64)
  set(vok_objdump_name x86_64-w64-mingw32-objdump)
  set(vok_size_limit 0)  # the x86_64 build only stands in for tests; its size is shown
endif()

find_program(VOK_OBJDUMP NAMES ${vok_objdump_name})
if(NOT VOK_OBJDUMP)
  message(WARNING "${vok_objdump_name} not found: the module checks are left out")
  return()
endif()

set(vok_check ${CMAKE_CURRENT_LIST_DIR}/check-module.sh)
set(vok_module $<TARGET_FILE:vok-sfx>)
# Both variants carry their manifest and keep within the size limit.
foreach(variant "vok-sfx|asInvoker|" "vok-sfx-admin|requireAdministrator|.admin")
  string(REPLACE "|" ";" parts "${variant}")
  list(GET parts 0 target)
  list(GET parts 1 level)
  list(LENGTH parts n)
  set(suffix "")
  if(n GREATER 2)
    list(GET parts 2 suffix)
  endif()
  if(NOT TARGET ${target})
    continue()
  endif()
  add_test(NAME module.manifest${suffix}
           COMMAND bash ${vok_check} manifest $<TARGET_FILE:${target}> ${VOK_OBJDUMP} ${level})
  set_tests_properties(module.manifest${suffix} PROPERTIES LABELS "win32;module")
  if(target STREQUAL "vok-sfx-admin")
    add_test(NAME module.size.admin
             COMMAND bash ${vok_check} size $<TARGET_FILE:${target}> ${VOK_OBJDUMP} ${vok_size_limit})
    set_tests_properties(module.size.admin PROPERTIES LABELS "win32;module")
  endif()
endforeach()
set(vok_checks
    "machine|${vok_machine}"
    "subsystem|"
    "hardening|"
    "imports|"
    "size|${vok_size_limit}")
foreach(entry ${vok_checks})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 argument)
  add_test(NAME module.${name}
           COMMAND bash ${vok_check} ${name} ${vok_module} ${VOK_OBJDUMP} ${argument})
  set_tests_properties(module.${name} PROPERTIES LABELS "win32;module")
endforeach()
