# The plug-in in all its JUCE formats. The folders that compile into its shared code are named in
# the root CMakeLists.txt.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

set(TARNWICK_LV2_URI "${TARNWICK_WEBSITE}/lv2/${TARNWICK_SLUG}")

juce_add_plugin(Tarnwick
    PRODUCT_NAME "Tarnwick"
    COMPANY_NAME "Brassmoth"
    COMPANY_WEBSITE "${TARNWICK_WEBSITE}"
    COMPANY_EMAIL ""
    BUNDLE_ID "example.brassmoth.tarnwick"
    PLUGIN_MANUFACTURER_CODE Brsm
    PLUGIN_CODE Chst
    DESCRIPTION "A channel strip off a broken old console: drive, filters, gate, EQ and compressor in any order, at zero latency."
    FORMATS Standalone VST3 LV2
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx
    LV2URI "${TARNWICK_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Every JUCE setting in one place. Debian's JUCE links the system's zlib, libpng and libjpeg
# and ships no FLAC or Ogg code; nothing here reads those formats anyway. JACK (and PipeWire's
# JACK) is offered beside ALSA in the standalone's audio settings; JUCE opens libjack at run
# time, so the app starts where no JACK is installed.
set(TARNWICK_JUCE_DEFINITIONS
    JUCE_JACK=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Debian's JUCE defines the LV2 URI from the product name unless it is already defined.
target_compile_definitions(Tarnwick PUBLIC
    ${TARNWICK_JUCE_DEFINITIONS}
    "JucePlugin_LV2URI=\"${TARNWICK_LV2_URI}\""
    "TARNWICK_WEBSITE=\"${TARNWICK_WEBSITE}\""
    "TARNWICK_VERSION=\"${PROJECT_VERSION}\"")

# Code compiled apart from the plug-in that includes its headers and JUCE's (the editor, the CLAP
# wrapper, the tests, the fuzzers, the benchmarks) must see JUCE exactly as the plug-in's shared
# code was compiled: the same module settings and include folders.
function(tarnwick_compile_like_plugin target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Tarnwick,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Tarnwick,COMPILE_DEFINITIONS>)
endfunction()

target_include_directories(Tarnwick PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

target_link_libraries(Tarnwick
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        tarnwick_dsp
        juce::juce_recommended_config_flags)

set(TARNWICK_ARTEFACTS "${CMAKE_BINARY_DIR}/Tarnwick_artefacts/$<CONFIG>")

# Runs after JUCE has written the bundle's TTL files (its own post-build step comes first). The
# files as JUCE wrote them are kept in lv2-juce-ttl/, for the tests of the mending.
add_custom_command(TARGET Tarnwick_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/lv2-juce-ttl"
    COMMAND ${CMAKE_COMMAND} -E copy
            "$<TARGET_FILE_DIR:Tarnwick_LV2>/dsp.ttl" "$<TARGET_FILE_DIR:Tarnwick_LV2>/manifest.ttl"
            "$<TARGET_FILE_DIR:Tarnwick_LV2>/ui.ttl" "${CMAKE_BINARY_DIR}/lv2-juce-ttl"
    COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/tools/fix-lv2-ttl"
            "$<TARGET_FILE_DIR:Tarnwick_LV2>/dsp.ttl" "$<TARGET_FILE_DIR:Tarnwick_LV2>/manifest.ttl"
            "$<TARGET_FILE_DIR:Tarnwick_LV2>/ui.ttl"
    VERBATIM)
set_property(TARGET Tarnwick_LV2 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/fix-lv2-ttl")

# The LV2 entry points are ours (lv2/), wrapping JUCE's: JUCE's client is compiled with its
# entry points renamed, and only ours leave the shared object.
get_target_property(tarnwick_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set_source_files_properties(
    "${tarnwick_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
    PROPERTIES COMPILE_DEFINITIONS "lv2_descriptor=juce_lv2_descriptor;lv2ui_descriptor=juce_lv2ui_descriptor")
tarnwick_add_sources(Tarnwick_LV2
    "${CMAKE_CURRENT_SOURCE_DIR}/lv2/FaceEditWatcher.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/lv2/Lv2Entry.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/lv2/PatchMessages.cpp")
target_include_directories(Tarnwick_LV2 SYSTEM PRIVATE
    "${tarnwick_juce_modules}/juce_audio_processors/format_types/LV2_SDK/lv2")
target_link_options(Tarnwick_LV2 PRIVATE "-Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/lv2/exports.map")
set_property(TARGET Tarnwick_LV2 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/lv2/exports.map")
