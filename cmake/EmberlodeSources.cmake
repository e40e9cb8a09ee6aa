# Adds the plug-in's own sources to the shared-code target: one concept per file pair, found by
# folder so that a new class needs no edit here.
function(emberlode_add_sources target)
    file(GLOB emberlode_sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/plugin/*.cpp"
        "${PROJECT_SOURCE_DIR}/amp_ui/*.cpp"
        "${PROJECT_SOURCE_DIR}/amp_dsp/*.cpp"
        "${PROJECT_SOURCE_DIR}/amp_dsp/wdf/*.cpp")
    target_sources(${target} PRIVATE ${emberlode_sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()
