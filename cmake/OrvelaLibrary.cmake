# The libraries of the subsystems. Each subsystem folder under src/ has a CMakeLists.txt that lists
# its files and makes up to two libraries with orvela_add_library, named after the folder: the core
# (QtCore and QtSql only) and, from its ui/ folder, the windows (QtWidgets):
#
#   orvela_add_library(orvela_exchange SUBSYSTEM exchange
#       SOURCES ExchangeImport.cpp ExchangeImport.h ...
#       LINKS orvela_exchangeformat orvela_shell)
#   orvela_add_library(orvela_exchange_ui SUBSYSTEM exchange UI
#       SOURCES ui/TFormDirFiles.cpp ui/TFormDirFiles.h
#       LINKS orvela_exchange orvela_shell_ui orvela_framework_ui)
#
# LINKS names the libraries below it. A library compiles against the headers of its own subsystem
# and of what it links, nothing more: the headers of a subsystem are reached through a folder of
# the build tree that holds only that subsystem (include/<subsystem>/<subsystem> links to
# src/<subsystem>), so an include of a layer above fails to compile.

set(ORVELA_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

function(orvela_add_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "UI" "SUBSYSTEM" "SOURCES;LINKS")
    if(NOT arg_SUBSYSTEM OR NOT arg_SOURCES)
        message(FATAL_ERROR "orvela_add_library(${target}): SUBSYSTEM and SOURCES are required")
    endif()
    # A folder is one subsystem at one height: its core library is named after it, its windows'
    # library too with "_ui", and it holds no other.
    if(arg_UI)
        set(expected orvela_${arg_SUBSYSTEM}_ui)
    else()
        set(expected orvela_${arg_SUBSYSTEM})
    endif()
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    if(NOT arg_SUBSYSTEM STREQUAL folder)
        message(FATAL_ERROR "${target} is made in the folder ${folder}, not ${arg_SUBSYSTEM}")
    endif()
    if(NOT target STREQUAL expected)
        message(FATAL_ERROR "The library ${target} of the folder ${arg_SUBSYSTEM} must be named ${expected}")
    endif()
    add_library(${target} STATIC ${arg_SOURCES})
    orvela_note_listed(${arg_SOURCES})

    set(headers ${ORVELA_INCLUDE_ROOT}/${arg_SUBSYSTEM})
    file(MAKE_DIRECTORY ${headers})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${headers}/${arg_SUBSYSTEM} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${headers})

    if(arg_UI)
        target_link_libraries(${target} PUBLIC ${arg_LINKS} Qt6::Widgets)
        set(pch_owner orvela_framework_ui)
    else()
        foreach(link IN LISTS arg_LINKS)
            if(link MATCHES "_ui$" OR link MATCHES "^Qt6::(Widgets|Gui)$")
                message(FATAL_ERROR "${target} is a core library and cannot link ${link}")
            endif()
        endforeach()
        target_link_libraries(${target} PUBLIC ${arg_LINKS} Qt6::Core Qt6::Sql)
        set(pch_owner orvela_framework)
    endif()

    # The framework's two libraries compile the precompiled Qt headers; the others reuse them.
    if(NOT target STREQUAL pch_owner)
        target_precompile_headers(${target} REUSE_FROM ${pch_owner})
    elseif(arg_UI)
        target_precompile_headers(${target} PRIVATE <QtWidgets/QWidget> <QtWidgets/QDialog> <QtCore/QString>)
    else()
        target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QVariant> <QtSql/QSqlQuery>)
    endif()
endfunction()

# Every source and header under src/ and tests/ belongs to a list: a file that none names (say,
# one added on a branch while the lists changed on another) stops the configuration instead of
# being left out of the build silently.
function(orvela_note_listed)
    foreach(file IN LISTS ARGN)
        get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        set_property(GLOBAL APPEND PROPERTY ORVELA_LISTED_FILES ${path})
    endforeach()
endfunction()

function(orvela_check_everything_listed)
    get_property(listed GLOBAL PROPERTY ORVELA_LISTED_FILES)
    file(GLOB_RECURSE present ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
    if(ORVELA_TESTS)
        file(GLOB_RECURSE tests ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h)
        list(APPEND present ${tests})
    endif()
    list(REMOVE_ITEM present ${listed})
    if(present)
        list(JOIN present "\n  " unlisted)
        message(FATAL_ERROR "Files that no CMakeLists.txt lists:\n  ${unlisted}")
    endif()
endfunction()
