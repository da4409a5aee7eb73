# Box2D and pugixml: from their Debian source packages, compiled into our libraries with our flags,
# or Debian's binary packages. Either way the targets are box2d::box2d and pugixml::pugixml.
#
# SKYHOP_DEPS_FROM_SOURCE (ON, every preset): a phone and the web have no system Box2D or pugixml,
# so they are compiled from the Debian source packages that `scripts/setup` fetches with
# `apt-get source`, checks against their .dsc and unpacks, Debian's patches applied, into
# SKYHOP_DEBIAN_SRC (default $XDG_CACHE_HOME/skyhop/debian-src, else ~/.cache/skyhop/debian-src).
# Only Box2D's library sources are built (not its testbed, unit tests or docs), as one static
# library, and pugixml's one source file.
#
# The desktop uses the same sources rather than Debian's libbox2d.so: Debian ships Box2D only as
# a shared library, and libskyhop.so, the library the JVM tests load in a phone's place, must need
# no libbox2d or libpugixml, as on a phone; one Box2D compiled once with our flags (NDEBUG, the
# sanitizers and the fuzzers' coverage reach into it) means the desktop tests run the physics the
# phones ship, and heights compared across ABIs come from the same code. OFF links Debian's
# binary packages instead (libbox2d-dev, libpugixml-dev; libskyhop.so then needs their .so files).
option(SKYHOP_DEPS_FROM_SOURCE "Box2D and pugixml from their Debian source packages (scripts/setup)" ON)

if(NOT SKYHOP_DEPS_FROM_SOURCE)
  find_package(box2d REQUIRED)
  find_package(pugixml REQUIRED)
  return()
endif()

if(DEFINED ENV{SKYHOP_DEBIAN_SRC})
  set(skyhop_src_default "$ENV{SKYHOP_DEBIAN_SRC}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(skyhop_src_default "$ENV{XDG_CACHE_HOME}/skyhop/debian-src")
else()
  set(skyhop_src_default "$ENV{HOME}/.cache/skyhop/debian-src")
endif()
set(SKYHOP_DEBIAN_SRC "${skyhop_src_default}" CACHE PATH
  "Where scripts/setup unpacks the Debian source packages of Box2D and pugixml")

# skyhop_debian_source(<var> <package> <version>): the unpacked and checked source folder.
function(skyhop_debian_source var pkg version)
  set(dir "${SKYHOP_DEBIAN_SRC}/${pkg}/${pkg}-${version}")
  # scripts/setup writes the stamp only after the files matched the .dsc and unpacked.
  if(NOT EXISTS "${dir}/.skyhop-checked")
    message(FATAL_ERROR "the ${pkg} ${version} source package is not in ${SKYHOP_DEBIAN_SRC}: "
      "run scripts/setup (or set SKYHOP_DEBIAN_SRC, or SKYHOP_DEPS_FROM_SOURCE=OFF for Debian's binary package)")
  endif()
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

skyhop_debian_source(SKYHOP_BOX2D_SOURCE box2d 2.4.1)
skyhop_debian_source(SKYHOP_PUGIXML_SOURCE pugixml 1.13)

# Box2D: every .cpp under src/ is its library (the testbed and unit tests live elsewhere).
file(GLOB_RECURSE skyhop_box2d_sources CONFIGURE_DEPENDS "${SKYHOP_BOX2D_SOURCE}/src/*.cpp")
add_library(skyhop_box2d STATIC ${skyhop_box2d_sources})
# Its headers are a dependency's, included as system headers like the packaged ones were.
target_include_directories(skyhop_box2d SYSTEM PUBLIC "${SKYHOP_BOX2D_SOURCE}/include")
target_include_directories(skyhop_box2d PRIVATE "${SKYHOP_BOX2D_SOURCE}/src")
# Our flags (build type, architecture, PIC, sanitizers) but not our warnings: the sources are
# Debian's as they stand and we do not edit them (NDEBUG alone leaves a few unused variables).
target_compile_options(skyhop_box2d PRIVATE -w)
# Box2D reads a joint's type after running its destructor (b2Joint::Destroy): the sanitizer
# build's vptr check stopped every kick that lets go of a wall. Box2D's own code stays as it is.
if(SKYHOP_SANITIZE STREQUAL "address")
  target_compile_options(skyhop_box2d PRIVATE -fno-sanitize=vptr)
endif()
add_library(box2d::box2d ALIAS skyhop_box2d)

add_library(skyhop_pugixml STATIC "${SKYHOP_PUGIXML_SOURCE}/src/pugixml.cpp")
target_include_directories(skyhop_pugixml SYSTEM PUBLIC "${SKYHOP_PUGIXML_SOURCE}/src")
target_compile_options(skyhop_pugixml PRIVATE -w)
add_library(pugixml::pugixml ALIAS skyhop_pugixml)

message(STATUS "Box2D and pugixml from source: ${SKYHOP_BOX2D_SOURCE}, ${SKYHOP_PUGIXML_SOURCE}")
