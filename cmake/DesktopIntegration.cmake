include(GNUInstallDirs)

# The hicolor sizes of the icons; the install test reads them from the build.
set(METABALLS_ICON_SIZES 16 22 24 32 48 64 128 256)
file(WRITE ${PROJECT_BINARY_DIR}/icon-sizes.txt "${METABALLS_ICON_SIZES}\n")

# Installs a viewer with its launcher and its icons, which the viewer's own
# icon tool draws at build time at every hicolor size.
function(metaballs_install_viewer viewer)
  # Screensaver frameworks run their programs from a folder of hacks, as
  # Debian installs its own: the viewer's screensaver program goes there.
  set(hack_dir ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
  install(TARGETS ${viewer} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS ${viewer}_hack RUNTIME DESTINATION ${hack_dir})
  # An install that strips (as cpack's does) strips as Debian does: the
  # compiler's notes in .comment and .note go too.
  foreach(program ${CMAKE_INSTALL_BINDIR}/${viewer} ${hack_dir}/${viewer})
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
  install(FILES desktop/${viewer}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES desktop/${viewer}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          RENAME invalid.example.metaballs.${viewer}.metainfo.xml)
  # The screensaver framework's settings dialog reads what the options are from here.
  install(FILES desktop/${viewer}.xscreensaver.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config
          RENAME ${viewer}.xml)

  # The entry names the hack by its full path, known only once the install
  # prefix is (cpack installs into /usr).
  set(theme ${CMAKE_CURRENT_BINARY_DIR}/${viewer}.screensaver.desktop)
  install(CODE "
    set(hack \"\${CMAKE_INSTALL_PREFIX}/${hack_dir}/${viewer}\")
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/desktop/${viewer}.screensaver.desktop.in ${theme} @ONLY)")
  install(FILES ${theme} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers RENAME ${viewer}.desktop)

  # The manual page, compressed as Debian keeps them (-n: no name or time in it).
  set(manual ${CMAKE_CURRENT_BINARY_DIR}/${viewer}.6.gz)
  add_custom_command(
    OUTPUT ${manual}
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/desktop/${viewer}.6 > ${manual}
    DEPENDS desktop/${viewer}.6
    COMMENT "Compressing the ${viewer} manual page")
  add_custom_target(${viewer}_manual ALL DEPENDS ${manual})
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

  # The icon tool runs on the build machine, so a cross build cannot draw them.
  if(CMAKE_CROSSCOMPILING)
    message(STATUS "Cross-compiling: the ${viewer} icons are not drawn or installed")
    return()
  endif()
  add_executable(${viewer}_icon icon.cpp)
  target_link_libraries(${viewer}_icon PRIVATE ${viewer}_field platform metaballs_options)

  set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
  set(icons)
  foreach(size IN LISTS METABALLS_ICON_SIZES)
    list(APPEND icons ${icon_dir}/${size}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${icons}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${viewer}_icon> ${icon_dir} ${METABALLS_ICON_SIZES}
    DEPENDS ${viewer}_icon
    COMMENT "Drawing the ${viewer} icons")
  add_custom_target(${viewer}_icons ALL DEPENDS ${icons})
  foreach(size IN LISTS METABALLS_ICON_SIZES)
    install(FILES ${icon_dir}/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${viewer}.png)
  endforeach()
endfunction()
