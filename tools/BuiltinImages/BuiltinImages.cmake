# The runner's built-in images, made at build time and compiled into the runner library.
# Included by the top-level CMakeLists after the runner library.
pkg_check_modules(BUILTIN_IMAGE_DEPS REQUIRED IMPORTED_TARGET freetype2 libpng)
add_executable(skarnhold-builtin-images tools/BuiltinImages/BuiltinImagesMain.cpp
  tools/BuiltinImages/BuiltinImages_Shape.cpp Files/Particle/ParticleShapes.cpp)
target_include_directories(skarnhold-builtin-images PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(skarnhold-builtin-images PRIVATE PkgConfig::BUILTIN_IMAGE_DEPS)

set(BUILTIN_IMAGE_FACE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(BUILTIN_IMAGE_SOURCE ${CMAKE_BINARY_DIR}/generated/BuiltinImageData.cpp)
add_custom_command(OUTPUT ${BUILTIN_IMAGE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND skarnhold-builtin-images ${BUILTIN_IMAGE_FACE} ${BUILTIN_IMAGE_SOURCE}
  DEPENDS skarnhold-builtin-images ${BUILTIN_IMAGE_FACE}
  COMMENT "Making the runner's built-in images" VERBATIM)
target_sources(skarnhold_runner PRIVATE ${BUILTIN_IMAGE_SOURCE})
