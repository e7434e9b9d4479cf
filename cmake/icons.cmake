# SPDX-License-Identifier: GPL-3.0-or-later
# The program's icon. data/icons/<app id>.svg is the one drawing; the PNGs of
# the icon theme's fixed sizes are made from it at build time. The PNGs are
# built into velmara_ui (":/icons/<size>.png") for the window icon, and all of
# them are installed into the hicolor theme under the application id.
# Included from src/CMakeLists.txt, where velmara_ui is made.

find_program(VELMARA_RSVG_CONVERT rsvg-convert)
if(NOT VELMARA_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: the icon is drawn from SVG by it "
                      "(Debian package librsvg2-bin, scripts/install-deps.sh installs it)")
endif()

set(VELMARA_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/${VELMARA_APP_ID}.svg)
set(VELMARA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(icon_pngs "")
foreach(size IN LISTS VELMARA_ICON_SIZES)
  set(png ${icon_dir}/${size}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND ${VELMARA_RSVG_CONVERT} --width=${size} --height=${size} --format=png
            --output=${png} ${VELMARA_ICON_SVG}
    DEPENDS ${VELMARA_ICON_SVG}
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VELMARA_APP_ID}.png)
endforeach()
install(FILES ${VELMARA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

qt_add_resources(velmara_ui velmara_icons PREFIX /icons BASE ${icon_dir} FILES ${icon_pngs})
