# How a Windows build's tests run under Wine: in a prefix of this build (32-bit for the
# i686 build), through scripts/wine-run.sh. Every test that starts an i686 program goes
# through scripts/i686-gate.sh: where this machine cannot run 32-bit x86 code it reports
# itself skipped (exit code 77) with the reason.
set(VOK_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VOK_WINEARCH win32)
  set(VOK_RUN_GATE bash ${CMAKE_SOURCE_DIR}/scripts/i686-gate.sh)
else()
  set(VOK_WINEARCH win64)
  set(VOK_RUN_GATE)
endif()
set(VOK_WINE_ENV "WINEARCH=${VOK_WINEARCH};WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
