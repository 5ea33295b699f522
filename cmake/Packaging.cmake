# What an installation holds, and the Debian package made from it (scripts/package.sh runs
# `cpack -G DEB` in a release tree):
#
#   bin/orvela, bin/orvela-batch, bin/orvela-registerd (each where the project builds it)
#   share/orvela/              the read-only assets a first start copies into the program folder,
#                              and the user guide (help/), which stays there
#   share/applications/        the menu entry (Office), share/icons/hicolor/scalable/apps/ its icon
#   share/man/man1, man8, ru/man1, ru/man8   the manual pages of the command-line programs
#   share/doc/orvela/          copyright, changelog, the register server's example configuration
#
# The programs find the assets at ../share/orvela beside the executable (AssetsFolder).

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(PACKAGE_SOURCE ${CMAKE_SOURCE_DIR}/package)
set(PACKAGE_BUILD ${CMAKE_BINARY_DIR}/package)

install(DIRECTORY ${ORVELA_ASSETS_DIR}/ DESTINATION share/orvela)
install(FILES ${PACKAGE_SOURCE}/orvela.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/src/shell/ui/orvela.svg DESTINATION share/icons/hicolor/scalable/apps)

# Manual pages and the changelog are installed compressed, as Debian wants them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(COMPRESSED_OUTPUTS "")
function(orvela_install_compressed source destination)
    file(RELATIVE_PATH relative ${PACKAGE_SOURCE} ${source})
    set(output ${PACKAGE_BUILD}/${relative}.gz)
    get_filename_component(output_dir ${output} DIRECTORY)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
        DEPENDS ${source})
    install(FILES ${output} DESTINATION ${destination})
    set(COMPRESSED_OUTPUTS ${COMPRESSED_OUTPUTS} ${output} PARENT_SCOPE)
endfunction()

# Each program the project builds, with its manual pages (package/man/NAME.SECTION, the Russian ones
# under ru/); the register server also with its example configuration.
foreach(program orvela orvela-batch orvela-registerd)
    if(NOT TARGET ${program})
        continue()
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION bin)
    file(GLOB pages ${PACKAGE_SOURCE}/man/${program}.* ${PACKAGE_SOURCE}/man/ru/${program}.*)
    foreach(page IN LISTS pages)
        get_filename_component(section ${page} LAST_EXT)
        string(SUBSTRING ${section} 1 -1 section)
        if(page MATCHES "/man/ru/")
            orvela_install_compressed(${page} share/man/ru/man${section})
        else()
            orvela_install_compressed(${page} share/man/man${section})
        endif()
    endforeach()
endforeach()
if(TARGET orvela-registerd)
    install(FILES ${CMAKE_SOURCE_DIR}/data/central/orvela-registerd.example.json
        DESTINATION share/doc/orvela/examples)
endif()
orvela_install_compressed(${PACKAGE_SOURCE}/changelog share/doc/orvela)
add_custom_target(orvela_package_files ALL DEPENDS ${COMPRESSED_OUTPUTS})
install(FILES ${PACKAGE_SOURCE}/copyright DESTINATION share/doc/orvela)

set(CPACK_PACKAGE_NAME orvela)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Orvela developers <orvela@orvela.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orvela.example/)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "register of citizens' appeals in compulsory medical insurance
Orvela registers and analyses citizens' appeals about their rights in the
compulsory medical insurance system: complaints, statements, consultations and
proposals. It keeps patient-satisfaction questionnaires and acts of
medical-economic expertise, exchanges records between the workplaces and the
territorial fund, builds the statutory reports as spreadsheets and uploads the
statistics to the fund's central system. The interface is in Russian.
.
The package holds the program, the batch program for scheduled exchange and
reports, the fund's register server, the report templates, the directory files
and the user guide.")
# The libraries the programs link come from dpkg-shlibdeps; what Qt loads as plugins (the SQLite
# driver, the SVG icon engine) and Qt's Russian texts are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, p7zip-full, zip, unzip")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql, arj, libreoffice-calc")
include(CPack)
