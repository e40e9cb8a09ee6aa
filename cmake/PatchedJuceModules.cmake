# Debian's JUCE 7.0.5 as the build uses it: a copy of its module tree, made at configure time in the
# build tree, with two lines of the VST3 plug-in wrapper's process() changed (README, "Building").
# find_package(JUCE) has made the module targets from Debian's tree; they are pointed at the copy,
# so the framework, the plug-in wrappers and the VST3 host are all compiled from the same sources.

set(juce_debian_modules "${JUCE_MODULES_DIR}")
set(juce_patched_modules "${CMAKE_BINARY_DIR}/juce-modules")

# Replaces the one occurrence of a text in a file of the copy; anything else stops the configuration,
# so that a JUCE update that moves the code cannot leave the edit silently unapplied.
function(emberlode_edit_juce_source path original replacement)
    set(file "${juce_patched_modules}/${path}")
    file(READ "${file}" text)
    string(FIND "${text}" "${original}" first)
    string(FIND "${text}" "${original}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE source edit: \"${original}\" is not found exactly once in ${path}")
    endif()

    string(REPLACE "${original}" "${replacement}" text "${text}")
    file(WRITE "${file}" "${text}")
endfunction()

# The copy is made again whenever this file changes.
file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" juce_edits_hash)
set(juce_stamp "${juce_debian_modules} ${JUCE_VERSION} ${juce_edits_hash}")
set(juce_stamp_file "${juce_patched_modules}.stamp")

if(EXISTS "${juce_stamp_file}")
    file(READ "${juce_stamp_file}" juce_existing_stamp)
endif()

if(NOT juce_existing_stamp STREQUAL juce_stamp)
    file(REMOVE_RECURSE "${juce_patched_modules}")
    file(COPY "${juce_debian_modules}/" DESTINATION "${juce_patched_modules}")

    # The wrapper copied each input bus's channel mapping, and the std::vector inside it, in every
    # block: one allocation and one free per block.
    emberlode_edit_juce_source(juce_audio_processors/format_types/juce_VST3Common.h
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];")

    # The wrapper held the processor's callback lock, a mutex, around every block, only so that
    # AudioProcessor::suspendProcessing could wait for a block to end. Nothing in the plug-in or the
    # wrapper suspends processing; a suspended processor is still silenced by the wrapper.
    emberlode_edit_juce_source(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
        "const ScopedLock sl (pluginInstance->getCallbackLock());"
        "// No callback lock on the audio thread (Emberlode's build, cmake/PatchedJuceModules.cmake).")

    file(WRITE "${juce_stamp_file}" "${juce_stamp}")
endif()

# Every module target's sources, include folders and module records name the copy instead.
get_property(juce_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(target IN LISTS juce_targets)
    foreach(property IN ITEMS INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES
                              INTERFACE_JUCE_MODULE_PATH INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
        get_target_property(value ${target} ${property})
        if(value)
            string(REPLACE "${juce_debian_modules}" "${juce_patched_modules}" value "${value}")
            set_property(TARGET ${target} PROPERTY ${property} "${value}")
        endif()
    endforeach()
endforeach()

set(JUCE_MODULES_DIR "${juce_patched_modules}" CACHE INTERNAL "The path to JUCE modules")
