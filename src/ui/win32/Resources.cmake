# Resources of the Windows front end. The string-table fragment of Resources.rc is made
# from the one string table, ui/StringTable.def, when CMake configures: the resource
# compiler wants a quote inside a string written as "" rather than \".
set(VOK_RC_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VOK_RC_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated/rc)

function(vok_generate_string_table_rc)
  set(def ${CMAKE_SOURCE_DIR}/src/ui/StringTable.def)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(READ ${def} content)
  # Semicolons and brackets would upset CMake's list handling of the lines.
  string(REPLACE ";" "@SEMICOLON@" content "${content}")
  string(REPLACE "[" "@OPEN@" content "${content}")
  string(REPLACE "]" "@CLOSE@" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(out "/* Generated from ui/StringTable.def; do not edit. */\n")
  foreach(line IN LISTS lines)
    if(line MATCHES "^VOK_TEXT\\(([0-9]+), [A-Za-z0-9]+, (\".*\")\\)[ \t\r]*$")
      set(id ${CMAKE_MATCH_1})
      set(text "${CMAKE_MATCH_2}")
      string(REPLACE "\\\"" "\"\"" text "${text}")
      string(APPEND out "  ${id}, ${text}\n")
    endif()
  endforeach()
  string(REPLACE "@SEMICOLON@" ";" out "${out}")
  string(REPLACE "@OPEN@" "[" out "${out}")
  string(REPLACE "@CLOSE@" "]" out "${out}")
  file(WRITE ${VOK_RC_GENERATED_DIR}/StringTable.rc.inc.new "${out}")
  configure_file(${VOK_RC_GENERATED_DIR}/StringTable.rc.inc.new
                 ${VOK_RC_GENERATED_DIR}/StringTable.rc.inc COPYONLY)
endfunction()
vok_generate_string_table_rc()

# Gives a target that compiles Resources.rc what the resource compiler needs.
function(vok_win32_resources target)
  target_include_directories(${target} PRIVATE ${VOK_RC_GENERATED_DIR} ${VOK_RC_DIR})
  foreach(rc Resources.rc AdminResources.rc)
    set_property(SOURCE ${VOK_RC_DIR}/${rc} APPEND PROPERTY OBJECT_DEPENDS
      ${VOK_RC_GENERATED_DIR}/StringTable.rc.inc ${VOK_RC_DIR}/ResourceIds.h
      ${VOK_RC_DIR}/Program.ico ${VOK_RC_DIR}/SidePicture.bmp ${VOK_RC_DIR}/Resources.rc
      ${VOK_RC_DIR}/ManifestUser.manifest ${VOK_RC_DIR}/ManifestAdmin.manifest)
  endforeach()
endfunction()
