# The factory presets (plugin/presets) as each plug-in format keeps them, written during the build
# by emberlode-preset-files from the state the built VST3 bundle saves for each preset:
# - VST3: one .vstpreset per preset in build/presets/VST3 (scripts/build-and-install installs them);
# - LV2: presets.ttl in the bundle, listed in its manifest, after the bundle's other post-build steps.
function(emberlode_add_factory_presets)
    set(vst3_bundle "$<TARGET_FILE_DIR:Emberlode_VST3>/../..")
    set(vst3_presets "${PROJECT_BINARY_DIR}/presets/VST3")
    set(EMBERLODE_VST3_PRESETS_DIR "${vst3_presets}" PARENT_SCOPE)

    add_custom_command(OUTPUT "${vst3_presets}/written.stamp"
        COMMAND emberlode-preset-files --plugin "${vst3_bundle}" --vst3 "${vst3_presets}"
        COMMAND ${CMAKE_COMMAND} -E touch "${vst3_presets}/written.stamp"
        DEPENDS emberlode-preset-files Emberlode_VST3
        COMMENT "Writing the factory presets as VST3 preset files"
        VERBATIM)
    add_custom_target(EmberlodeVst3Presets ALL DEPENDS "${vst3_presets}/written.stamp")

    # The manifest is written anew whenever the bundle links, so the presets are added each time it
    # does, and a new table of presets links it again.
    add_dependencies(Emberlode_LV2 emberlode-preset-files Emberlode_VST3)
    set_property(TARGET Emberlode_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:emberlode-preset-files>")
    add_custom_command(TARGET Emberlode_LV2 POST_BUILD
        COMMAND emberlode-preset-files --plugin "${vst3_bundle}"
                --lv2 "$<TARGET_FILE_DIR:Emberlode_LV2>" --lv2-uri "${EMBERLODE_LV2_URI}"
        VERBATIM)
endfunction()
