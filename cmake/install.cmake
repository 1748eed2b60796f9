# What a package installs: the program with its web-view, code editor and PDF modules, and the desktop
# entry that names it the handler of app:// links (the password-reset mail), with its icon. Packagers
# refresh the desktop database after installing, as for any entry with a MimeType.
include(GNUInstallDirs)
install(TARGETS hearthloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS hearthloom-webview hearthloom-code-editor hearthloom-pdf LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/hearthloom)
install(FILES ${CMAKE_SOURCE_DIR}/assets/linux/hearthloom.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/hearthloom.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
