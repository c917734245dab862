# Installing and packaging.
#
# Linux: `cmake --install` lays out under the prefix
#   bin/vantrel_pantrix                  the program
#   lib/vantrel-pantrix/libApp.so        the app code; its QML module and assets are
#                                        compiled into it as resources
#   share/applications, share/icons/hicolor, share/metainfo
#   bin/pantrix-server, lib/systemd/system/pantrix-server.service and
#   pantrix-server@.service, share/doc/pantrix-server/examples (deploy/)
# The program finds App through its run path ($ORIGIN/../lib/vantrel-pantrix), so
# the tree works under any prefix. CPack makes two .deb packages from the two
# components: "app" (vantrel-pantrix) and "server" (pantrix-server).
#
# macOS: see host/CMakeLists.txt (the bundle and Qt's deploy step).

include(GNUInstallDirs)

set(PANTRIX_APP_ID com.vantrel.pantrix)
set(PANTRIX_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/vantrel-pantrix)

# The icons, made from the logo at build time by a small Qt program.
add_executable(pantrix_make_icons ${CMAKE_SOURCE_DIR}/host/icons/make_icons.cpp)
target_link_libraries(pantrix_make_icons PRIVATE Qt6::Gui)
set_target_properties(pantrix_make_icons PROPERTIES AUTOMOC OFF)
set(PANTRIX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(PANTRIX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_outputs ${PANTRIX_ICON_DIR}/vantrel_pantrix.icns)
foreach(size ${PANTRIX_ICON_SIZES})
  list(APPEND icon_outputs ${PANTRIX_ICON_DIR}/hicolor/${size}x${size}/apps/${PANTRIX_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_outputs}
  COMMAND pantrix_make_icons ${CMAKE_SOURCE_DIR}/assets/images/logo.png ${PANTRIX_ICON_DIR}
  DEPENDS pantrix_make_icons ${CMAKE_SOURCE_DIR}/assets/images/logo.png
  COMMENT "Making the icons from the logo")
add_custom_target(pantrix_icons ALL DEPENDS ${icon_outputs})

# The bundle's property list as the macOS build fills it, checked on every
# platform (tests/packaging): the same values as the bundle's.
set(plist_values ${PANTRIX_BUNDLE_PROPERTIES})
list(REMOVE_AT plist_values 0 1) # MACOSX_BUNDLE_INFO_PLIST <file>
while(plist_values)
  list(POP_FRONT plist_values name value)
  set(${name} "${value}")
endwhile()
set(MACOSX_BUNDLE_EXECUTABLE_NAME vantrel_pantrix)
configure_file(${CMAKE_SOURCE_DIR}/host/Info.plist.in ${CMAKE_BINARY_DIR}/packaging/Info.plist)
set(PANTRIX_CHECKED_PLIST ${CMAKE_BINARY_DIR}/packaging/Info.plist)

if(APPLE)
  # --- macOS: the bundle ------------------------------------------------------
  # The icon, made from the logo above, goes to Contents/Resources and is named
  # in Info.plist (MACOSX_BUNDLE_ICON_FILE).
  set(icns ${PANTRIX_ICON_DIR}/vantrel_pantrix.icns)
  set_source_files_properties(${icns} PROPERTIES GENERATED TRUE MACOSX_PACKAGE_LOCATION Resources)
  target_sources(vantrel_pantrix PRIVATE ${icns})
  add_dependencies(vantrel_pantrix pantrix_icons)
  # App goes into the bundle's Frameworks folder, found through the program's
  # run path (@executable_path/../Frameworks) by its install name (@rpath/...).
  set_target_properties(App PROPERTIES INSTALL_RPATH "@loader_path")
  install(TARGETS vantrel_pantrix BUNDLE DESTINATION . COMPONENT app)
  install(TARGETS App LIBRARY DESTINATION vantrel_pantrix.app/Contents/Frameworks COMPONENT app)
  # Qt's deploy step copies the Qt frameworks, plug-ins and QML modules the app
  # uses into the bundle (macdeployqt), so that it is self-contained.
  qt_generate_deploy_qml_app_script(
    TARGET vantrel_pantrix
    OUTPUT_SCRIPT deploy_script
    NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${deploy_script} COMPONENT app)
  return()
endif()
if(WIN32)
  return()
endif()

# The changelog and manual pages, compressed as Debian keeps them.
set(PANTRIX_DOC_DIR ${CMAKE_BINARY_DIR}/packaging/doc)
set(doc_outputs)
foreach(doc changelog vantrel_pantrix.1 pantrix-server.1)
  add_custom_command(
    OUTPUT ${PANTRIX_DOC_DIR}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PANTRIX_DOC_DIR}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/linux/${doc} > ${PANTRIX_DOC_DIR}/${doc}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/linux/${doc})
  list(APPEND doc_outputs ${PANTRIX_DOC_DIR}/${doc}.gz)
endforeach()
add_custom_target(pantrix_docs ALL DEPENDS ${doc_outputs})

# --- Linux: the app ---------------------------------------------------------
set_target_properties(vantrel_pantrix PROPERTIES
  INSTALL_RPATH "$ORIGIN/../${PANTRIX_PRIVATE_LIBDIR}")
install(TARGETS vantrel_pantrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(TARGETS App LIBRARY DESTINATION ${PANTRIX_PRIVATE_LIBDIR} COMPONENT app NAMELINK_SKIP)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/${PANTRIX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
foreach(size ${PANTRIX_ICON_SIZES})
  install(FILES ${PANTRIX_ICON_DIR}/hicolor/${size}x${size}/apps/${PANTRIX_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT app)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/${PANTRIX_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${PANTRIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PANTRIX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/copyright ${PANTRIX_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel-pantrix COMPONENT app)
install(FILES ${PANTRIX_DOC_DIR}/vantrel_pantrix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)

# --- Linux: the list service --------------------------------------------------
if(TARGET pantrix-server)
  install(TARGETS pantrix-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/pantrix-server.service
                ${CMAKE_SOURCE_DIR}/packaging/linux/pantrix-server@.service
          DESTINATION lib/systemd/system COMPONENT server)
  # Several instances on PostgreSQL behind nginx or Caddy.
  install(FILES ${CMAKE_SOURCE_DIR}/deploy/systemd/postgres.env
                ${CMAKE_SOURCE_DIR}/deploy/nginx/pantrix.conf
                ${CMAKE_SOURCE_DIR}/deploy/nginx/pantrix-locations.conf
                ${CMAKE_SOURCE_DIR}/deploy/caddy/Caddyfile
                ${CMAKE_SOURCE_DIR}/deploy/caddy/pantrix-api.caddy
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pantrix-server/examples COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/copyright ${PANTRIX_DOC_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pantrix-server COMPONENT server)
  install(FILES ${PANTRIX_DOC_DIR}/pantrix-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
endif()

# --- .deb packages ------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel-pantrix)
set(CPACK_PACKAGE_VENDOR Vantrel)
set(CPACK_PACKAGE_CONTACT "Vantrel <support@vantrel.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_APP_PACKAGE_NAME vantrel-pantrix)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_APP_DESCRIPTION "Shopping lists grouped by store and section
Vantrel Pantrix keeps shopping lists with their items grouped by store and
section, suggests items as you type, works offline and syncs with a list
service.")
# What the linker does not see: the QML modules and platform plug-ins it loads.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtquick-shapes, qml6-module-qtquick-dialogs, qml6-module-qtqml, qml6-module-qt-labs-platform, qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pantrix-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Vantrel Pantrix list service
The list service that Vantrel Pantrix signs in to and syncs with: HTTP(S)
over SQLite, run by systemd as the system user pantrix with its database in
/var/lib/pantrix.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/linux/server-scripts/postinst
  ${CMAKE_SOURCE_DIR}/packaging/linux/server-scripts/prerm
  ${CMAKE_SOURCE_DIR}/packaging/linux/server-scripts/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
