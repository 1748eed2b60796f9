# How the product's, the tests' and the benchmarks' targets are declared: sources listed (never globbed)
# and the targets each one links, so that an include of a header whose target is not linked fails the
# build (cmake/check_includes.py, run per target before it compiles).
#
#   hl_library(<name> [WIDGET_FREE] SOURCES <files> LINKS <targets>)
#   hl_executable(<name> SOURCES <files> LINKS <targets>)
#
# Links are PUBLIC unless a PRIVATE keyword in LINKS says otherwise: a library may include what the
# libraries it links expose. WIDGET_FREE libraries may link no Qt module beyond Core, Gui, Network,
# WebSockets, DBus and Concurrent, whatever they reach through other libraries.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The build runs Python once per target (the include check). Found through a version manager's shim,
# a shell script that picks the interpreter on every run, that costs a second or more each time: run
# the interpreter the shim picks instead.
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE hl_python_itself OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE hl_python_result)
if(hl_python_result EQUAL 0 AND EXISTS "${hl_python_itself}")
    set(Python3_EXECUTABLE ${hl_python_itself})
    set_property(TARGET Python3::Interpreter PROPERTY IMPORTED_LOCATION ${hl_python_itself})
endif()

option(HL_WERROR "Treat warnings as errors in the project's own targets" OFF)
# Unity builds: each target's sources compiled in batches, so a batch parses its headers (or loads the
# precompiled header) once and instantiates shared templates once; a cold build takes a fraction of
# the time. File-local names must then differ between the files of a target.
option(HL_UNITY "Compile each target's sources in batches (fewer, larger compiler runs)" ON)
set(HL_UNITY_BATCH 8 CACHE STRING "Sources per batch when HL_UNITY is on")
option(HL_PCH "Precompile the Qt and QCoro headers of the project's targets" ON)

set(HL_INCLUDE_CHECKER ${CMAKE_CURRENT_LIST_DIR}/check_includes.py)
set(HL_INCLUDE_MANIFEST ${PROJECT_BINARY_DIR}/include_rules.json)
# Where quoted includes are looked up, besides the including file's own folder.
set(HL_INCLUDE_ROOTS src tests localbackend/src bench/support)

# Precompiled headers: the Qt, QCoro and standard headers most files include, never our own (they
# change too often). Three hosts build one each, and every other target of the same kind reuses it:
# hl_base for the widget-free libraries (and the local backend), hl_pch_widgets for the widget
# libraries, the test support and the benchmarks, hl_pch_tests for the test areas (HL_PCH_HOST, set
# by those folders). GCC refuses a precompiled header built with a macro the using file lacks or
# defines otherwise (QT_SVG_LIB, say), so a host has only the definitions every target of its kind has.
set(HL_PCH_CORE
    <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
    <QObject> <QPointer> <QRegularExpression> <QString> <QStringList> <QUrl> <QVariant>
    <QCoroAsyncGenerator> <QCoroTask>
    <exception> <functional> <memory> <optional> <utility> <vector>)
set(HL_PCH_WIDGETS ${HL_PCH_CORE}
    <QHBoxLayout> <QLabel> <QLineEdit> <QPushButton> <QVBoxLayout> <QWidget>)
# The test areas' own host adds Qt Test, which every test file includes and which alone costs more to
# parse than most test files. Qt Test names each area's folders in two definitions that differ per
# area; they only serve QFINDTESTDATA, which no test uses, so the areas and their host drop them.
set(HL_PCH_TESTS ${HL_PCH_WIDGETS} <QApplication> <QSignalSpy> <QTemporaryDir> <QTest>)
set(HL_PCH_TESTS_UNDEFINES -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

function(hl_precompile_headers target host)
    if(NOT HL_PCH OR "${host}" STREQUAL "")
        return()
    endif()
    if(host STREQUAL "hl_pch_widgets" AND NOT TARGET hl_pch_widgets)
        # What every widget library links, and nothing else.
        file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/hl_pch_widgets.cpp
             CONTENT "// Builds the widget libraries' precompiled header.\n")
        add_library(hl_pch_widgets STATIC ${PROJECT_BINARY_DIR}/hl_pch_widgets.cpp)
        target_link_libraries(hl_pch_widgets PRIVATE hl_base Qt6::Widgets)
        target_precompile_headers(hl_pch_widgets PRIVATE ${HL_PCH_WIDGETS})
    endif()
    if(host STREQUAL "hl_pch_tests" AND NOT TARGET hl_pch_tests)
        # What every test area links (through hl_test_support), and nothing else.
        file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/hl_pch_tests.cpp
             CONTENT "// Builds the test areas' precompiled header.\n")
        add_library(hl_pch_tests STATIC ${PROJECT_BINARY_DIR}/hl_pch_tests.cpp)
        target_link_libraries(hl_pch_tests PRIVATE hl_base Qt6::Test Qt6::Widgets)
        target_compile_options(hl_pch_tests PRIVATE ${HL_PCH_TESTS_UNDEFINES})
        target_precompile_headers(hl_pch_tests PRIVATE ${HL_PCH_TESTS})
    endif()
    if(host STREQUAL "hl_pch_tests")
        target_compile_options(${target} PRIVATE ${HL_PCH_TESTS_UNDEFINES})
    endif()
    if(target STREQUAL "hl_base")
        target_precompile_headers(${target} PRIVATE ${HL_PCH_CORE})
    else()
        target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
endfunction()

# The logging area of a target's console lines (src/base/log/console.h): hl.<feature> for a feature's
# targets, hl.<library> for the other folders of src/, hl.test for tests, hl.localbackend, hl.bench.
# hl_base has none of its own: it builds the precompiled header the widget-free targets reuse, which
# must carry no definition that differs from theirs (console.h gives it its area).
function(hl_log_area target)
    if(target STREQUAL "hl_base")
        return()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(REPLACE "/" ";" parts "${dir}")
    list(GET parts 0 area)
    list(LENGTH parts depth)
    if(area STREQUAL "src" AND depth GREATER 1)
        list(GET parts 1 area)
        if(area STREQUAL "features" AND depth GREATER 2)
            list(GET parts 2 area)
        endif()
    elseif(area STREQUAL "tests")
        set(area test)
    endif()
    target_compile_definitions(${target} PRIVATE HL_LOG_AREA="hl.${area}")
endfunction()

# AUTOMOC compiles what it generates for a target's headers in one file of its own, with the target's
# precompiled header, unless a header's source includes it (#include "moc_<header>.cpp" at its end,
# as ours do): it is then compiled in the source's batch, whose compiler run has parsed the headers
# it needs already, instead of parsing them all again. The file is then empty, and loading the
# precompiled header for it alone costs a second or more: when every header that declares a
# meta-object has its output included so, the file goes without it (were one to appear without, it
# would still build, only slower).
function(hl_light_moc_file target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
        cmake_path(REPLACE_EXTENSION source LAST_ONLY .h OUTPUT_VARIABLE header)
        if(NOT EXISTS ${header})
            continue()
        endif()
        file(STRINGS ${header} declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(NOT declares)
            continue()
        endif()
        cmake_path(REPLACE_EXTENSION header LAST_ONLY .cpp OUTPUT_VARIABLE header_source)
        cmake_path(GET header STEM name)
        set(included)
        if(EXISTS ${header_source})
            file(STRINGS ${header_source} included REGEX "^#include \"moc_${name}\\.cpp\"" LIMIT_COUNT 1)
        endif()
        if(NOT included)
            return()
        endif()
    endforeach()
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# AUTOMOC runs moc through a wrapper that leaves out the compiler's own include folders
# (cmake/moc_without_system_includes.sh.in says why), where the project has Qt.
if(TARGET Qt6::moc)
    get_target_property(HL_MOC Qt6::moc LOCATION)
    set(HL_COMPILER_INCLUDE_DIRS)
    foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        string(APPEND HL_COMPILER_INCLUDE_DIRS " \"${dir}\"")
    endforeach()
    set(HL_MOC_WRAPPER ${PROJECT_BINARY_DIR}/moc_without_system_includes.sh)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/moc_without_system_includes.sh.in ${HL_MOC_WRAPPER} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
endif()

# Settings every target of ours shares, and its include check.
function(hl_target_defaults target pch_host)
    set_property(GLOBAL APPEND PROPERTY HL_TARGETS ${target})
    hl_log_area(${target})
    if(HL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    hl_precompile_headers(${target} "${pch_host}")
    hl_light_moc_file(${target})
    if(HL_MOC_WRAPPER)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${HL_MOC_WRAPPER})
    endif()
    if(HL_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HL_UNITY_BATCH})
        # A batched file is not the main file, so GCC would flag every file-local type it uses in a
        # coroutine frame or a member; that is harmless when each batch is one object file.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    get_target_property(sources ${target} SOURCES)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes)
    # The check also reads headers of other targets (a view model's header a view includes); the
    # depfile names every file it read, so that an edit to any of them runs it again.
    add_custom_command(OUTPUT ${stamp}
        COMMAND Python3::Interpreter ${HL_INCLUDE_CHECKER} --source-dir ${PROJECT_SOURCE_DIR}
                --manifest ${HL_INCLUDE_MANIFEST} --target ${target} --stamp ${stamp} --depfile ${stamp}.d
        DEPENDS ${HL_INCLUDE_CHECKER} ${HL_INCLUDE_MANIFEST} ${sources}
        DEPFILE ${stamp}.d
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Checking the includes of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${stamp})
endfunction()

function(hl_library name)
    cmake_parse_arguments(ARG "WIDGET_FREE" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    set_target_properties(${name} PROPERTIES HL_WIDGET_FREE "${ARG_WIDGET_FREE}")
    if(HL_PCH_HOST)
        hl_target_defaults(${name} ${HL_PCH_HOST})
    elseif(ARG_WIDGET_FREE)
        hl_target_defaults(${name} hl_base)
    else()
        hl_target_defaults(${name} hl_pch_widgets)
    endif()
endfunction()

# Position-independent objects for modules (below), built once:
#
#   hl_object_library(<name> SOURCES <files> LINKS <targets>)
#
# A module holds them when it names them in SHARED_OBJECTS, so code the program has no use for (a web
# engine's) can serve several modules without being linked into the program.
function(hl_object_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON HL_WIDGET_FREE "")
    # No shared precompiled header: the hosts' are built without -fPIC, and GCC refuses a mismatch.
    hl_target_defaults(${name} "")
endfunction()

# A module the program loads when it first needs it (dlopen), for code whose libraries are too heavy
# to load at every start:
#
#   hl_module(<name> OBJECTS <objects> SOURCES <files> LINKS <targets> MODULE_LINKS <libraries>
#             [SHARED_OBJECTS <object libraries>])
#
# The target <objects> builds the sources once, position-independent; tests link it to use the same
# code directly. The module <name> holds those objects and links only MODULE_LINKS (the heavy libraries);
# what it uses of the product resolves against the program that loads it, which exports it
# (hl_exports_to_modules), so that no provider or other global of the product exists twice.
function(hl_module name)
    cmake_parse_arguments(ARG "" "OBJECTS" "SOURCES;LINKS;MODULE_LINKS;SHARED_OBJECTS" ${ARGN})
    set(objects ${ARG_OBJECTS})
    hl_object_library(${objects} SOURCES ${ARG_SOURCES}
                      LINKS ${ARG_LINKS} ${ARG_MODULE_LINKS} ${ARG_SHARED_OBJECTS})
    set(shared_objects)
    foreach(shared IN LISTS ARG_SHARED_OBJECTS)
        list(APPEND shared_objects $<TARGET_OBJECTS:${shared}>)
    endforeach()
    # Objects reach only the targets that link their library directly: a test linking <objects> gets
    # the shared ones through its sources (CMake lists each object once, however many bring it).
    target_sources(${objects} INTERFACE ${shared_objects})
    add_library(${name} MODULE $<TARGET_OBJECTS:${objects}> ${shared_objects})
    target_link_libraries(${name} PRIVATE ${ARG_MODULE_LINKS})
    set_target_properties(${name} PROPERTIES PREFIX "" AUTOMOC OFF AUTORCC OFF)
endfunction()

# A program that loads modules exports to them what they use of it, and nothing else:
#
#   hl_exports_to_modules(<program> MODULES <modules>)
#
# Exporting all its symbols (ENABLE_EXPORTS) would do as well, but makes the program's dynamic symbol
# table ten megabytes, which every start maps and every library's symbol lookups read through. The list
# is made from the modules once they are linked (cmake/module_exports.py); the program is linked again
# when it changes. tests/module_links checks that every symbol a module needs is there.
function(hl_exports_to_modules program)
    cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
    set(list ${CMAKE_CURRENT_BINARY_DIR}/${program}.exports)
    set(files)
    foreach(module IN LISTS ARG_MODULES)
        list(APPEND files $<TARGET_FILE:${module}>)
    endforeach()
    add_custom_command(OUTPUT ${list}
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/module_exports.py ${list} ${files}
        DEPENDS ${PROJECT_SOURCE_DIR}/cmake/module_exports.py ${ARG_MODULES}
        COMMENT "Listing what ${program} exports to its modules"
        VERBATIM)
    add_custom_target(${program}_exports DEPENDS ${list})
    add_dependencies(${program} ${program}_exports)
    target_link_options(${program} PRIVATE LINKER:--dynamic-list=${list})
    set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${list})
endfunction()

function(hl_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    if(HL_PCH_HOST)
        hl_target_defaults(${name} ${HL_PCH_HOST})
    else()
        hl_target_defaults(${name} hl_base)
    endif()
endfunction()

# Writes what the include check reads: each target's listed sources and links. Called once, after
# every target is declared; the file is rewritten only when it changes, so the checks rerun only then.
function(hl_write_include_manifest)
    get_property(targets GLOBAL PROPERTY HL_TARGETS)
    set(entries)
    foreach(target IN LISTS targets)
        get_target_property(dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        set(files)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.(cpp|h)$" OR source MATCHES "^\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
            cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} generated)
            cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${source} ours)
            if(ours AND NOT generated)
                cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
                list(APPEND files "\"${source}\"")
            endif()
        endforeach()
        set(lists)
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(links ${target} ${property})
            set(items)
            foreach(link IN LISTS links)
                if(link)
                    list(APPEND items "\"${link}\"")
                endif()
            endforeach()
            list(JOIN items ", " items)
            list(APPEND lists "[${items}]")
        endforeach()
        list(GET lists 0 links)
        list(GET lists 1 interface)
        get_target_property(widget_free ${target} HL_WIDGET_FREE)
        if(widget_free)
            set(widget_free true)
        else()
            set(widget_free false)
        endif()
        list(JOIN files ",\n      " files)
        list(APPEND entries "    \"${target}\": {\n      \"widget_free\": ${widget_free},\n      \"links\": ${links},\n      \"interface\": ${interface},\n      \"sources\": [\n      ${files}]}")
    endforeach()
    list(JOIN entries ",\n" entries)
    set(roots)
    foreach(root IN LISTS HL_INCLUDE_ROOTS)
        list(APPEND roots "\"${root}\"")
    endforeach()
    list(JOIN roots ", " roots)
    file(WRITE ${HL_INCLUDE_MANIFEST}.new "{\n  \"roots\": [${roots}],\n  \"targets\": {\n${entries}\n  }\n}\n")
    configure_file(${HL_INCLUDE_MANIFEST}.new ${HL_INCLUDE_MANIFEST} COPYONLY)
    file(REMOVE ${HL_INCLUDE_MANIFEST}.new)

    # Every C++ file of the folders built (HL_LISTED_FOLDERS) belongs to a target: one left out of every
    # list would never build.
    add_custom_target(hl_sources_listed ALL
        COMMAND Python3::Interpreter ${HL_INCLUDE_CHECKER} --source-dir ${PROJECT_SOURCE_DIR}
                --manifest ${HL_INCLUDE_MANIFEST} --unlisted ${HL_LISTED_FOLDERS} --exclude tests/fuzz
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Checking that every source file is listed in a target"
        VERBATIM)
endfunction()
