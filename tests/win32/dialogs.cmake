# Dialog tests of the Windows front end, run under Wine with Xvfb: vok-dialog-probe shows
# one prompt through the real front end, vok-driver answers it like a user would, and the
# scripts check what the logic received. Screenshots go to artifacts/screenshots.
if(NOT VOK_UNIT_TESTS)
  return()
endif()

file(GLOB vok_winui_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/ui/win32/*.cpp)
add_library(vokwinui STATIC ${vok_winui_sources})
target_link_libraries(vokwinui PUBLIC vokcore)
target_compile_options(vokwinui PRIVATE -fno-exceptions -fno-rtti)

file(GLOB vok_driver_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/driver/*.cpp)
add_executable(vok-driver ${vok_driver_sources})
set_target_properties(vok-driver PROPERTIES SUFFIX ".exe")
target_link_libraries(vok-driver PRIVATE version)  # reads installers' version information

file(GLOB vok_probe_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/probe/*.cpp)
add_executable(vok-dialog-probe ${vok_probe_sources} ${CMAKE_SOURCE_DIR}/src/ui/win32/Resources.rc)
target_link_libraries(vok-dialog-probe PRIVATE vokwinui vokcore)
set_target_properties(vok-dialog-probe PROPERTIES SUFFIX ".exe")
vok_win32_resources(vok-dialog-probe)

find_program(VOK_XVFB_RUN xvfb-run)
if(NOT VOK_XVFB_RUN)
  message(STATUS "xvfb-run not found: the dialog tests are left out")
  return()
endif()

set(vok_screenshots ${CMAKE_BINARY_DIR}/artifacts/screenshots)
foreach(prompt replace volume password retry)
  add_test(NAME dialogs.${prompt}
    COMMAND ${VOK_RUN_GATE} ${VOK_XVFB_RUN} -a -s "-screen 0 1024x768x24"
            bash ${CMAKE_CURRENT_LIST_DIR}/dialog-tests.sh ${prompt}
            $<TARGET_FILE:vok-dialog-probe> $<TARGET_FILE:vok-driver> ${vok_screenshots})
  # One display-driven Wine session at a time: the cases wait for windows by title.
  set_tests_properties(dialogs.${prompt} PROPERTIES LABELS "win32;dialogs"
    RESOURCE_LOCK wine-display TIMEOUT 300 SKIP_RETURN_CODE 77 ENVIRONMENT "${VOK_WINE_ENV}")
endforeach()

# The start dialog of the real module: bare, and as an installer made by a native vokpack
# (from the linux preset's build, or VOK_NATIVE_VOKPACK); without one these tests fail.
if(TARGET vok-sfx)
  set(VOK_NATIVE_VOKPACK ${CMAKE_SOURCE_DIR}/build/linux/bin/vokpack CACHE FILEPATH
      "A vokpack built for this machine, used by the start-dialog tests")
  foreach(kind start script html texts encrypted install identity keyboard)
    add_test(NAME dialogs.${kind}
      COMMAND ${VOK_RUN_GATE} ${VOK_XVFB_RUN} -a -s "-screen 0 1024x768x24"
              bash ${CMAKE_CURRENT_LIST_DIR}/dialog-tests.sh ${kind}
              $<TARGET_FILE:vok-sfx> $<TARGET_FILE:vok-driver> ${vok_screenshots}
              ${VOK_NATIVE_VOKPACK})
    # texts runs each language at two DPIs.
    set_tests_properties(dialogs.${kind} PROPERTIES LABELS "win32;dialogs"
      RESOURCE_LOCK wine-display TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT "${VOK_WINE_ENV}")
  endforeach()
endif()

# The browser path (browser-cases.sh): the start and licence texts shown by a stand-in
# browser control, in a Wine prefix of its own where the stand-in is registered as the
# browser control, and the recorder as the user's web browser and mail program. With a
# prefix (so a Wine server and desktop) and a display of its own, it runs beside the others.
if(TARGET vok-sfx AND TARGET vok-browser AND TARGET vok-recorder)
  add_test(NAME dialogs.browser
    COMMAND ${VOK_RUN_GATE} ${VOK_XVFB_RUN} -a -s "-screen 0 1024x768x24"
            bash ${CMAKE_CURRENT_LIST_DIR}/dialog-tests.sh browser
            $<TARGET_FILE:vok-sfx> $<TARGET_FILE:vok-driver> ${vok_screenshots}
            ${VOK_NATIVE_VOKPACK})
  set_tests_properties(dialogs.browser PROPERTIES LABELS "win32;dialogs" TIMEOUT 300 SKIP_RETURN_CODE 77
    ENVIRONMENT "WINEARCH=${VOK_WINEARCH};WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-browser;VOK_BROWSER_DLL=$<TARGET_FILE:vok-browser>;VOK_RECORDER=$<TARGET_FILE:vok-recorder>")
endif()
