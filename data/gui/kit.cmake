# Builds the menus' data kit from the readable sources of this folder into
# the folder OUT (data/CMakeLists.txt runs it for the build folder; the
# kit's reproducibility test for a folder of its own):
#   gui_cfg_iphone.rvp, gui_cfg_ipad.rvp  the GUI configurations (cfg/*.cfg:
#                 the start-up configuration, colours, default layers,
#                 skins and the movies), one package per device class;
#   gui_iphone.rvp, gui_ipad.rvp  the GUI graphics: models (modelpack, from
#                 models/*.txt and the unit quad; their materials compiled
#                 from data/effects), animations (rvapack, anims/*.txt),
#                 textures (drawn by textures/textures.py, texpack) and the
#                 fonts (fontpack, DejaVu Sans at 24 and 40 pixels);
#   gui_sfx.rvp   the GUI's sounds (sox, one line a wave in
#                 sounds/recipes.txt: 22050 Hz, one channel of 16 bits);
#   txt.rvp       the menus' string tables (texts/gui_<language>.lst).
# Both device classes get the same data, from one source tree. What was
# staged stays in OUT/gui_build (gfx, sfx) for the kit's checks.
#
#   cmake -DKIT_SOURCE=data/gui -DOUT=build -DPYTHON=python3 -DSOX=sox
#         -DMODELPACK=... -DRVAPACK=... -DTEXPACK=... -DFONTPACK=...
#         -DRVPACK=... -P data/gui/kit.cmake
cmake_minimum_required(VERSION 3.20)

foreach(variable KIT_SOURCE OUT PYTHON SOX MODELPACK RVAPACK TEXPACK FONTPACK RVPACK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "kit.cmake: -D${variable}=... is missing")
  endif()
endforeach()

set(font "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
set(stage "${OUT}/gui_build")
set(textures gui_icon_ok gui_icon_cancel gui_icon_not_ok icon_status_play gui_table_icon gui_button_frame
             gui_window_frame gui_dot gui_white gui_black gui_skin_back
             gui_shortcut_0 gui_shortcut_1 gui_shortcut_2 gui_shortcut_3 gui_shortcut_4 gui_shortcut_5
             gui_shortcut_6 gui_shortcut_7 gui_badge_update gui_badge_tournament gui_badge_first gui_trophy
             htp_general_01 htp_general_01_p htp_general_02 htp_general_02_p htp_general_03 htp_general_03_p
             htp_general_04 htp_general_04_p credits_scrolling_01 credits_scrolling_01_p about_01 about_01_p
             about_02 about_02_p gui_rank_gold gui_rank_silver gui_rank_bronze)

# Runs one tool; a failure ends the build with the tool's own message.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "kit.cmake: ${command}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/gfx" "${stage}/work" "${stage}/sfx")

# The graphics.
file(GLOB models "${KIT_SOURCE}/models/*.txt")
foreach(model IN LISTS models)
  get_filename_component(name "${model}" NAME_WE)
  run("${MODELPACK}" "${model}" "${stage}/gfx/${name}.rvm")
endforeach()
file(GLOB anims "${KIT_SOURCE}/anims/*.txt")
foreach(anim IN LISTS anims)
  get_filename_component(name "${anim}" NAME_WE)
  run("${RVAPACK}" "${anim}" "${stage}/gfx/${name}.rva")
endforeach()
run("${PYTHON}" "${KIT_SOURCE}/textures/textures.py" "${stage}/work")
foreach(texture IN LISTS textures)
  run("${TEXPACK}" "${stage}/work/${texture}.raw" "${stage}/gfx/${texture}.rvt")
endforeach()
run("${FONTPACK}" "${font}" 24 "${stage}/gfx/gui_font.fnt")
run("${FONTPACK}" "${font}" 40 "${stage}/gfx/gui_font_large.fnt")
foreach(device iphone ipad)
  run("${RVPACK}" -v 2 -m 0 "${OUT}/gui_${device}.rvp" "${stage}/gfx")
  run("${RVPACK}" -v 2 -m 0 "${OUT}/gui_cfg_${device}.rvp" "${KIT_SOURCE}/cfg")
endforeach()

# The sounds: a line of the recipes is the wave's name and sox's effects
# (-R: the same samples on every run).
file(STRINGS "${KIT_SOURCE}/sounds/recipes.txt" recipes REGEX "^[a-z]")
foreach(recipe IN LISTS recipes)
  separate_arguments(words UNIX_COMMAND "${recipe}")
  list(POP_FRONT words name)
  run("${SOX}" -R -n -r 22050 -c 1 -b 16 "${stage}/sfx/${name}.wav" ${words})
endforeach()
run("${RVPACK}" -v 2 -m 0 "${OUT}/gui_sfx.rvp" "${stage}/sfx")

# The texts.
run("${RVPACK}" -v 2 -m 0 "${OUT}/txt.rvp" "${KIT_SOURCE}/texts")
file(REMOVE_RECURSE "${stage}/work")
