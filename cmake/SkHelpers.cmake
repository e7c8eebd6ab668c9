# Shared helpers for libraries, tests and benchmarks.

# Precompiled Qt headers shared by the libraries of one kind.
set(SK_PCH_QTCORE <QtCore/QtCore>)
set(SK_PCH_CORE <QtCore/QtCore> <QtGui/QtGui>)
set(SK_PCH_WIDGETS <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)

# Each kind is compiled once, by a library of its own, and every library reuses it: a
# precompiled header per library costs a quarter of a gigabyte of disk each.
file(WRITE ${CMAKE_BINARY_DIR}/sk_pch_host.cpp "// Hosts a precompiled header.\n")
add_library(sk_pch_qtcore STATIC ${CMAKE_BINARY_DIR}/sk_pch_host.cpp)
target_link_libraries(sk_pch_qtcore PUBLIC Qt5::Core)
target_precompile_headers(sk_pch_qtcore PRIVATE ${SK_PCH_QTCORE})
add_library(sk_pch_core STATIC ${CMAKE_BINARY_DIR}/sk_pch_host.cpp)
target_link_libraries(sk_pch_core PUBLIC Qt5::Core Qt5::Gui)
target_precompile_headers(sk_pch_core PRIVATE ${SK_PCH_CORE})
add_library(sk_pch_widgets STATIC ${CMAKE_BINARY_DIR}/sk_pch_host.cpp)
target_link_libraries(sk_pch_widgets PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets)
target_precompile_headers(sk_pch_widgets PRIVATE ${SK_PCH_WIDGETS})

# sk_library(NAME [WIDGETS | QTCORE] SOURCES ... LIBS ...)
# QTCORE: a library of Qt's core module alone, whose compiler flags the Gui header does not fit.
function(sk_library name)
    cmake_parse_arguments(A "WIDGETS;QTCORE" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    if(A_WIDGETS)
        target_precompile_headers(${name} REUSE_FROM sk_pch_widgets)
    elseif(A_QTCORE)
        target_precompile_headers(${name} REUSE_FROM sk_pch_qtcore)
    else()
        target_precompile_headers(${name} REUSE_FROM sk_pch_core)
    endif()
endfunction()

set(SK_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${SK_TEST_RUNTIME_DIR})
file(CHMOD ${SK_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# sk_test(NAME SOURCES ... LIBS ... [XVFB] [LOCK name] [TIMEOUT s])
# A QtTest executable run by CTest on the offscreen platform.
function(sk_test name)
    cmake_parse_arguments(A "XVFB" "TIMEOUT;LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test sk_testsupport ${A_LIBS})
    target_precompile_headers(${name} REUSE_FROM sk_testsupport)
    if(A_XVFB)
        add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}>)
        set(_platform xcb)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set(_platform offscreen)
    endif()
    # No test talks to a session bus. Without this address, libdbus would start one by forking
    # dbus-launch from Qt's D-Bus thread whenever an X display is there (Qt's accessibility
    # bridge asks for the bus at the first widget): a fork from a threaded program that, under
    # the sanitizers, can leave the child spinning on an allocator lock held by another thread
    # and the test waiting for it for good. A socket that is not there fails at once instead.
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=${_platform};XDG_RUNTIME_DIR=${SK_TEST_RUNTIME_DIR};QT_LOGGING_RULES=qt.qpa.*=false;DBUS_SESSION_BUS_ADDRESS=unix:path=${SK_TEST_RUNTIME_DIR}/no-session-bus")
    if(SK_SANITIZE)
        # Leaks inside Debian's Qt libraries are not ours; undefined behaviour fails the test.
        # The instrumented programs run a few times slower: each test function gets longer too.
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-qt.supp:fast_unwind_on_malloc=0:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            "QTEST_FUNCTION_TIMEOUT=900000")
        if(A_TIMEOUT)
            math(EXPR A_TIMEOUT "${A_TIMEOUT} * 4")
        endif()
    endif()
    if(A_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
    endif()
    if(A_LOCK)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${A_LOCK})
    endif()
    # The tests of the main window and its commands (those that link the program's shell) carry
    # the label "window" and are built together by the target window_tests.
    if("sk_app" IN_LIST A_LIBS)
        set_property(TEST ${name} APPEND PROPERTY LABELS window)
        if(NOT TARGET window_tests)
            add_custom_target(window_tests)
        endif()
        add_dependencies(window_tests ${name})
    endif()
endfunction()

# sk_bench(NAME SOURCES ... LIBS ...): a benchmark program, not a test.
function(sk_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# sk_link_fsdata(): the staged program data (resources/) appears as fsdata/ beside the programs
# of the current folder, where the settings object looks for it.
function(sk_link_fsdata)
    file(CREATE_LINK ${CMAKE_BINARY_DIR}/fsdata ${CMAKE_CURRENT_BINARY_DIR}/fsdata SYMBOLIC)
endfunction()
