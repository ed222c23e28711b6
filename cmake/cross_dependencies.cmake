# The Windows build's dependencies, all from Debian: RapidJSON's headers (rapidjson-dev), and
# libyaml (Debian's source package) and GoogleTest (/usr/src/googletest, package googletest)
# compiled here with the cross compiler. They are built once into the build tree, at configure
# time, so a fresh clone needs nothing but the packages.
set(YEV_CROSS_DEPS ${PROJECT_BINARY_DIR}/cross-deps)
set(YEV_CROSS_PREFIX ${YEV_CROSS_DEPS}/prefix)
file(MAKE_DIRECTORY ${YEV_CROSS_DEPS}/src ${YEV_CROSS_PREFIX}/include)

function(yev_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed:\n${output}")
  endif()
endfunction()

# Configures, builds and installs one CMake project with this build's toolchain.
function(yev_cross_build name source)
  set(stamp ${YEV_CROSS_DEPS}/${name}.done)
  if(EXISTS ${stamp})
    return()
  endif()
  message(STATUS "Cross-building ${name} from ${source}")
  set(binary ${YEV_CROSS_DEPS}/build-${name})
  yev_run(${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${CMAKE_GENERATOR}
          -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_INSTALL_PREFIX=${YEV_CROSS_PREFIX} ${ARGN})
  yev_run(${CMAKE_COMMAND} --build ${binary} --target install)
  file(TOUCH ${stamp})
endfunction()

# RapidJSON is headers only: a folder holding just its directory, never the whole /usr/include.
find_path(YEV_HOST_RAPIDJSON_DIR rapidjson/reader.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
if(NOT EXISTS ${YEV_CROSS_PREFIX}/include/rapidjson)
  file(CREATE_LINK ${YEV_HOST_RAPIDJSON_DIR}/rapidjson ${YEV_CROSS_PREFIX}/include/rapidjson SYMBOLIC)
endif()
set(RAPIDJSON_INCLUDE_DIR ${YEV_CROSS_PREFIX}/include)

# libyaml from Debian's source package (apt needs deb-src entries; scripts/setup.sh adds them).
file(GLOB yaml_tarball ${YEV_CROSS_DEPS}/src/libyaml_*.orig.tar.gz)
if(NOT yaml_tarball)
  message(STATUS "Fetching Debian's libyaml sources")
  execute_process(COMMAND apt-get source --download-only libyaml
                  WORKING_DIRECTORY ${YEV_CROSS_DEPS}/src RESULT_VARIABLE fetched OUTPUT_QUIET ERROR_VARIABLE why)
  file(GLOB yaml_tarball ${YEV_CROSS_DEPS}/src/libyaml_*.orig.tar.gz)
  if(NOT yaml_tarball)
    message(FATAL_ERROR "apt-get source libyaml failed (are deb-src entries enabled? run scripts/setup.sh as root):\n${why}")
  endif()
endif()
list(GET yaml_tarball 0 yaml_tarball)
file(GLOB yaml_source LIST_DIRECTORIES true ${YEV_CROSS_DEPS}/src/libyaml-*)
if(NOT yaml_source)
  file(ARCHIVE_EXTRACT INPUT ${yaml_tarball} DESTINATION ${YEV_CROSS_DEPS}/src)
  file(GLOB yaml_source LIST_DIRECTORIES true ${YEV_CROSS_DEPS}/src/libyaml-*)
endif()
yev_cross_build(libyaml ${yaml_source} -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DINSTALL_CMAKE_DIR=lib/cmake/yaml)
add_library(yev_cross_yaml STATIC IMPORTED)
set_target_properties(yev_cross_yaml PROPERTIES
  IMPORTED_LOCATION ${YEV_CROSS_PREFIX}/lib/libyaml.a
  INTERFACE_INCLUDE_DIRECTORIES ${YEV_CROSS_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS YAML_DECLARE_STATIC)
add_library(PkgConfig::YAML ALIAS yev_cross_yaml)

# GoogleTest from Debian's sources of it.
if(YEV_BUILD_TESTS)
  yev_cross_build(googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF)
  set(GTest_DIR ${YEV_CROSS_PREFIX}/lib/cmake/GTest)
endif()
