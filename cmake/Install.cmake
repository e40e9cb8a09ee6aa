# A system-wide install for packagers: `cmake --install BUILD --prefix /usr/local` (DESTDIR is
# honoured) puts the plug-ins where Linux hosts look for them and the programs on the PATH:
#   lib/vst3/Emberlode.vst3, lib/lv2/Emberlode.lv2, bin/emberlode (the standalone), bin/emberlode-render,
#   and the factory presets as VST3 preset files in share/vst3/presets/Ferndusk/Emberlode
# Plug-in folders are not multiarch: hosts search <prefix>/lib/vst3 and <prefix>/lib/lv2.
set(emberlode_artefacts "${PROJECT_BINARY_DIR}/Emberlode_artefacts/${CMAKE_BUILD_TYPE}")

install(DIRECTORY "${emberlode_artefacts}/VST3/Emberlode.vst3" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${emberlode_artefacts}/LV2/Emberlode.lv2" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS "${emberlode_artefacts}/Standalone/Emberlode" DESTINATION bin RENAME emberlode)
install(TARGETS emberlode-render RUNTIME DESTINATION bin)
install(DIRECTORY "${PROJECT_BINARY_DIR}/presets/VST3/" DESTINATION share/vst3/presets/Ferndusk/Emberlode
        FILES_MATCHING PATTERN "*.vstpreset")
