# The compiled game: its asset build, its container embedded in the game library and its generated link
# tables. Included by the top-level CMakeLists after the container writer.
enable_language(ASM)
pkg_check_modules(GAME_ASSET_DEPS REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg freetype2 json-c libpng zlib)

set(GAME_ASSETS ${CMAKE_SOURCE_DIR}/game/assets)
set(GAME_BUILD ${CMAKE_BINARY_DIR}/game)
set(GAME_FONTS /usr/share/fonts/truetype/dejavu)
# Han, kana and Hangul of the language files (Debian fonts-wqy-microhei).
set(GAME_FALLBACK_FACE /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)

# Placeholder art, glyph sheets and sounds, made from the description at build time.
# The writer's objects are linked in rather than the library: the library brings the runner's libraries, which
# include the integer Vorbis decoder, whose symbols carry the same names as the encoder's.
add_executable(skarnhold-assets tools/GameAssets/AssetBuild.cpp tools/GameAssets/PlaceholderArt.cpp
  $<TARGET_OBJECTS:skarnhold_containerwriter_objects>)
target_include_directories(skarnhold-assets PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(skarnhold-assets PRIVATE PkgConfig::GAME_ASSET_DEPS)
add_executable(skarnhold-linkgen tools/GameAssets/LinkGen.cpp)
target_link_libraries(skarnhold-linkgen PRIVATE PkgConfig::GAME_ASSET_DEPS)
# Lists the game variables that the game's code reads and never writes (run by the test suite).
add_executable(skarnhold-varcheck tools/GameAssets/VariableCheck.cpp)

file(GLOB GAME_DESCRIPTION CONFIGURE_DEPENDS ${GAME_ASSETS}/*.json)
file(GLOB GAME_LANGUAGES CONFIGURE_DEPENDS ${GAME_ASSETS}/languages/*.txt)
set(GAME_GENERATED_CHUNKS
  ${GAME_BUILD}/generated/sprites.json ${GAME_BUILD}/generated/fonts.json ${GAME_BUILD}/generated/sounds.json
  ${GAME_BUILD}/generated/audio.json ${GAME_BUILD}/generated/pages.json ${GAME_BUILD}/generated/textures.json)
add_custom_command(OUTPUT ${GAME_GENERATED_CHUNKS}
  COMMAND skarnhold-assets ${GAME_ASSETS} ${GAME_BUILD}/generated ${GAME_FONTS} ${GAME_FALLBACK_FACE}
  DEPENDS skarnhold-assets ${GAME_ASSETS}/sprites.json ${GAME_ASSETS}/fonts.json ${GAME_ASSETS}/sounds.json
          ${GAME_LANGUAGES}
  COMMENT "Making the game's placeholder art, fonts and sounds" VERBATIM)
add_custom_command(OUTPUT ${GAME_BUILD}/skarnhold.win
  COMMAND skarnhold-pack ${GAME_ASSETS}/container.json ${GAME_BUILD}/skarnhold.win ${GAME_BUILD}
  DEPENDS skarnhold-pack ${GAME_DESCRIPTION} ${GAME_GENERATED_CHUNKS}
  COMMENT "Writing the game's container" VERBATIM)

# The language files live beside the executable.
set(GAME_LANGUAGE_COPIES)
foreach(file ${GAME_LANGUAGES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/languages/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${CMAKE_BINARY_DIR}/languages/${name} DEPENDS ${file} VERBATIM)
  list(APPEND GAME_LANGUAGE_COPIES ${CMAKE_BINARY_DIR}/languages/${name})
endforeach()
add_custom_target(skarnhold_languages ALL DEPENDS ${GAME_LANGUAGE_COPIES})

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
# Helper headers beside the scripts name variables and built-ins too.
file(GLOB_RECURSE GAME_HEADERS CONFIGURE_DEPENDS game/*.h)
add_custom_command(OUTPUT ${GAME_BUILD}/GameLink.cpp ${GAME_BUILD}/GameIndices.h
  COMMAND skarnhold-linkgen ${GAME_ASSETS} ${GAME_BUILD}/GameLink.cpp ${GAME_BUILD}/GameIndices.h ${GAME_SOURCES} ${GAME_HEADERS}
  DEPENDS skarnhold-linkgen ${GAME_SOURCES} ${GAME_HEADERS} ${GAME_ASSETS}/scripts.json ${GAME_ASSETS}/objects.json
          ${GAME_ASSETS}/rooms.json ${GAME_ASSETS}/sounds.json ${GAME_ASSETS}/sprites.json ${GAME_ASSETS}/link.json
          ${GAME_ASSETS}/fonts.json ${GAME_ASSETS}/texts.tsv
  COMMENT "Generating the game's code table" VERBATIM)

# The container goes into the game library as it is, through the assembler: no generated array to compile.
file(WRITE ${GAME_BUILD}/Container.S.in
  "    .section .data.skarnhold_container,\"aw\"\n"
  "    .balign 16\n"
  "    .globl g_SkarnholdContainer\n"
  "g_SkarnholdContainer:\n"
  "    .incbin \"@GAME_CONTAINER@\"\n"
  "    .globl g_SkarnholdContainerEnd\n"
  "g_SkarnholdContainerEnd:\n"
  "    .byte 0\n"
  "    .section .note.GNU-stack,\"\",@progbits\n")
set(GAME_CONTAINER ${GAME_BUILD}/skarnhold.win)
configure_file(${GAME_BUILD}/Container.S.in ${GAME_BUILD}/Container.S @ONLY)
set_source_files_properties(${GAME_BUILD}/Container.S PROPERTIES OBJECT_DEPENDS ${GAME_BUILD}/skarnhold.win)

add_library(skarnhold_game STATIC ${GAME_SOURCES} ${GAME_BUILD}/GameLink.cpp ${GAME_BUILD}/Container.S)
target_include_directories(skarnhold_game PUBLIC ${GAME_BUILD})
target_link_libraries(skarnhold_game PUBLIC skarnhold_runner)
# Line tables only: a script's backtrace still names its file and line.
target_compile_options(skarnhold_game PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
add_dependencies(skarnhold_game skarnhold_languages)
# The game's scripts are small and each parses the same headers, so they are compiled together: the events of
# one object in one unit, the scripts of one area folder in another. Helpers local to a file therefore need
# names of their own within their folder. The game's link entry stays apart, so that test programs can bring
# their own link record.
set_target_properties(skarnhold_game PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
foreach(source ${GAME_SOURCES})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/game ${source})
  get_filename_component(folder ${relative} DIRECTORY)
  if(folder)
    string(MAKE_C_IDENTIFIER ${folder} group)
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
  endif()
endforeach()
