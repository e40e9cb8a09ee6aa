# The code in layers, each a library of its own that sees only what it may use:
#   wdft             the wave-digital kit: the standard library only
#   emberlode_dsp    amp_dsp/ and its folders: the kit and the framework's audio modules, no GUI
#   emberlode_frame  amp_ui/frame/: the DSP and the processor framework
#   emberlode_editor amp_ui/editor/: the frame and the GUI modules
#   Emberlode        plugin/: the concrete amplifier, and the framework itself, compiled once
# The layers are object libraries: their objects go into the plug-in's shared code, which the
# formats, the tools and the tests link, so nothing is compiled twice.

# The framework modules one layer may see: a folder of links to those modules and no others, so
# that a file of the layer that includes any other module's header does not compile.
function(emberlode_framework_view name)
    set(folder "${CMAKE_BINARY_DIR}/framework-views/${name}")
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    foreach(module IN LISTS ARGN)
        file(CREATE_LINK "${juce_patched_modules}/${module}" "${folder}/${module}" SYMBOLIC)
    endforeach()
    add_library(emberlode_framework_${name} INTERFACE)
    target_include_directories(emberlode_framework_${name} SYSTEM INTERFACE "${folder}")
endfunction()

# The processor framework depends on the GUI modules, so the frame and the editor see the same
# modules; the frame does not link the editor.
set(emberlode_audio_modules juce_core juce_audio_basics juce_audio_formats juce_dsp)
set(emberlode_processor_modules ${emberlode_audio_modules} juce_events juce_data_structures juce_graphics
                                juce_gui_basics juce_gui_extra juce_audio_processors)
emberlode_framework_view(audio ${emberlode_audio_modules})
emberlode_framework_view(processor ${emberlode_processor_modules})

# Compiles target's sources as the plug-in's shared code is compiled (the same definitions,
# options and visibility), against the given view of the framework.
function(emberlode_compile_as_layer target view)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE emberlode_framework_${view}
                          juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Emberlode,COMPILE_DEFINITIONS>)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# One layer: the sources of its folders, linking the layers and libraries it uses.
function(emberlode_add_layer target)
    cmake_parse_arguments(ARG "" "VIEW" "FOLDERS;USES;PRIVATE_USES" ${ARGN})
    set(patterns "")
    foreach(folder IN LISTS ARG_FOLDERS)
        list(APPEND patterns "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    add_library(${target} OBJECT ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_USES} PRIVATE ${ARG_PRIVATE_USES})
    emberlode_compile_as_layer(${target} ${ARG_VIEW})
endfunction()

function(emberlode_add_layers)
    emberlode_add_layer(emberlode_dsp VIEW audio
        FOLDERS amp_dsp amp_dsp/engine amp_dsp/wdf amp_dsp/cabinet amp_dsp/fft amp_dsp/oversampling amp_dsp/chain
        USES wdft
        PRIVATE_USES EmberlodeCabinets)
    emberlode_add_layer(emberlode_frame VIEW processor FOLDERS amp_ui/frame USES emberlode_dsp)
    emberlode_add_layer(emberlode_editor VIEW processor FOLDERS amp_ui/editor USES emberlode_frame)
endfunction()
