# Debian's JUCE 7.0.5 as the build uses it: a copy of its module tree, made at configure time in the
# build tree, with two lines of the VST3 plug-in wrapper's process() changed, the parameters'
# listener lists replaced by one that the audio thread calls without a lock, the editor's
# parameter attachments told of changes on that thread without a lock, and a standalone
# application that SIGTERM and SIGINT quit as its close button does (README, "Building").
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

# The headers added to the framework (cmake/juce_edits/).
set(juce_listener_list "${PROJECT_SOURCE_DIR}/cmake/juce_edits/juce_RealtimeListenerList.h")
set(juce_signal_quitting_app "${PROJECT_SOURCE_DIR}/cmake/juce_edits/juce_StandaloneFilterAppQuittingOnSignals.h")
set(juce_added_headers "${juce_listener_list}" "${juce_signal_quitting_app}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${juce_added_headers})

# The copy is made again whenever this file or an added header changes.
file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" juce_edits_hash)
set(juce_stamp "${juce_debian_modules} ${JUCE_VERSION} ${juce_edits_hash}")
foreach(header IN LISTS juce_added_headers)
    file(SHA256 "${header}" header_hash)
    string(APPEND juce_stamp " ${header_hash}")
endforeach()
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

    # A parameter's listeners, and those of AudioProcessorValueTreeState's adapter between a parameter
    # and the state's own listeners, were called under a lock (a recursive mutex each): the VST3
    # wrapper's process() took both for every automated parameter it applied. The list that
    # replaces them (cmake/juce_edits/) is called without a lock on any thread; adding and removing still
    # lock. The adapter's LockedListeners class stays, unused.
    file(COPY "${juce_listener_list}" DESTINATION "${juce_patched_modules}/juce_audio_processors/processors")
    emberlode_edit_juce_source(juce_audio_processors/juce_audio_processors.h
        [=[#include "processors/juce_AudioProcessorParameter.h"]=]
        [=[#include "processors/juce_RealtimeListenerList.h"
#include "processors/juce_AudioProcessorParameter.h"]=])
    emberlode_edit_juce_source(juce_audio_processors/processors/juce_AudioProcessorParameter.h
        [=[    CriticalSection listenerLock;
    Array<Listener*> listeners;]=]
        [=[    RealtimeListenerList<Listener> listeners;]=])
    # AudioProcessorParameter::addListener and removeListener: argument, old call, new call.
    foreach(edit IN ITEMS "newListener;addIfNotAlreadyThere;add" "listenerToRemove;removeFirstMatchingValue;remove")
        list(GET edit 0 argument)
        list(GET edit 1 arrayCall)
        list(GET edit 2 listCall)
        emberlode_edit_juce_source(juce_audio_processors/processors/juce_AudioProcessor.cpp
            "(AudioProcessorParameter::Listener* ${argument})\n{\n    const ScopedLock sl (listenerLock);\n    listeners.${arrayCall} (${argument});"
            "(AudioProcessorParameter::Listener* ${argument})\n{\n    listeners.${listCall} (${argument});")
    endforeach()
    foreach(gestureStarts IN ITEMS true false)
        emberlode_edit_juce_source(juce_audio_processors/processors/juce_AudioProcessor.cpp
            "    ScopedLock lock (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->parameterGestureChanged (getParameterIndex(), ${gestureStarts});"
            "    listeners.call ([this] (Listener& l) { l.parameterGestureChanged (getParameterIndex(), ${gestureStarts}); });")
    endforeach()
    emberlode_edit_juce_source(juce_audio_processors/processors/juce_AudioProcessor.cpp
        [=[    ScopedLock lock (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners [i])
            l->parameterValueChanged (getParameterIndex(), newValue);]=]
        [=[    listeners.call ([&] (Listener& l) { l.parameterValueChanged (getParameterIndex(), newValue); });]=])
    emberlode_edit_juce_source(juce_audio_processors/utilities/juce_AudioProcessorValueTreeState.cpp
        [=[    LockedListeners listeners;]=]
        [=[    RealtimeListenerList<Listener> listeners;]=])

    # An editor's attachment between a control and a parameter is one of its listeners. Called on
    # another thread, it asked MessageManager::isThisTheMessageThread (a mutex) and posted an update
    # to the message thread (a lock, an allocation, a write to a socket): the host's audio thread
    # did that for every automated parameter while the editor was open. Now that call only stores
    # the value and a pending flag in atomics, compared against the message thread's id the
    # attachment recorded when it was made; a timer of the attachment applies what is pending on
    # the message thread, and changes made on the message thread still apply at once. Removing
    # the listener waits for a call in flight, so a closed editor's attachment is never called.
    emberlode_edit_juce_source(juce_audio_processors/utilities/juce_ParameterAttachments.h
        "class ParameterAttachment   : private AudioProcessorParameter::Listener,
                              private AsyncUpdater"
        "class ParameterAttachment   : private AudioProcessorParameter::Listener,
                              private Timer")
    emberlode_edit_juce_source(juce_audio_processors/utilities/juce_ParameterAttachments.h
        "    void handleAsyncUpdate() override;

    RangedAudioParameter& parameter;
    std::atomic<float> lastValue { 0.0f };"
        "    void timerCallback() override;
    void applyLastValue();

    RangedAudioParameter& parameter;
    std::atomic<float> lastValue { 0.0f };
    std::atomic<bool> updatePending { false };
    const Thread::ThreadID messageThread = MessageManager::getInstance()->getCurrentMessageThread();")
    emberlode_edit_juce_source(juce_audio_processors/utilities/juce_ParameterAttachments.cpp
        "    parameter.addListener (this);
}"
        "    parameter.addListener (this);
    startTimerHz (50);
}")
    emberlode_edit_juce_source(juce_audio_processors/utilities/juce_ParameterAttachments.cpp
        "    parameter.removeListener (this);
    cancelPendingUpdate();"
        "    parameter.removeListener (this);
    stopTimer();")
    emberlode_edit_juce_source(juce_audio_processors/utilities/juce_ParameterAttachments.cpp
        "    if (MessageManager::getInstance()->isThisTheMessageThread())
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ParameterAttachment::handleAsyncUpdate()
{"
        "    if (Thread::getCurrentThreadId() == messageThread)
    {
        updatePending = false;
        applyLastValue();
    }
    else
    {
        updatePending = true;
    }
}

void ParameterAttachment::timerCallback()
{
    if (updatePending.exchange (false))
        applyLastValue();
}

void ParameterAttachment::applyLastValue()
{")

    # The standalone application's class (cmake/juce_edits/) derives from the framework's, which
    # is defined just before in the same translation unit; the plug-in formats compile none of it.
    file(COPY "${juce_signal_quitting_app}" DESTINATION "${juce_patched_modules}/juce_audio_plugin_client/Standalone")
    emberlode_edit_juce_source(juce_audio_plugin_client/juce_audio_plugin_client_Standalone.cpp
        "JUCE_CREATE_APPLICATION_DEFINE(juce::StandaloneFilterApp)"
        [=[#include "Standalone/juce_StandaloneFilterAppQuittingOnSignals.h"
 JUCE_CREATE_APPLICATION_DEFINE(juce::StandaloneFilterAppQuittingOnSignals)]=])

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

# The framework is not our code: its headers are system headers to every target that uses them,
# and its own sources are compiled without warnings, so that a warning in a build is always ours.
# Source file properties hold only in the folder that sets them: a folder whose own target
# compiles the framework calls emberlode_compile_framework_quietly() as well.
function(emberlode_compile_framework_quietly)
    get_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(sources ${target} INTERFACE_SOURCES)
            if(sources)
                set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS "-w")
            endif()
        endif()
    endforeach()
endfunction()

foreach(target IN LISTS juce_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set_property(TARGET ${target} PROPERTY SYSTEM TRUE)
    endif()
endforeach()
emberlode_compile_framework_quietly()
