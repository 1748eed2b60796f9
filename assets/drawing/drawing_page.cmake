# The drawing page, bundled by esbuild from the npm packages that scripts/setup installs here with
# `npm ci` (pinned by package-lock.json) into one HTML file beside the program. The bundle is remade
# only when its sources or the installed packages change. Without the packages the build goes on
# without the page (the drawing screen then says so), and the next build configures again once
# `npm ci` has made node_modules (which changes this folder's time stamp).
set(HL_DRAWING_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(HL_DRAWING_PAGE ${PROJECT_BINARY_DIR}/src/drawing/index.html)

function(hl_add_drawing_page)
    set(stamp ${HL_DRAWING_PAGE_DIR}/node_modules/.package-lock.json)
    find_program(HL_NODE node)
    if(NOT EXISTS ${stamp} OR NOT HL_NODE)
        message(STATUS "Drawing page packages not installed (run scripts/setup): no drawing page")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HL_DRAWING_PAGE_DIR})
        return()
    endif()
    add_custom_command(OUTPUT ${HL_DRAWING_PAGE}
        COMMAND ${HL_NODE} ${HL_DRAWING_PAGE_DIR}/build.mjs ${HL_DRAWING_PAGE}
        DEPENDS ${HL_DRAWING_PAGE_DIR}/build.mjs ${HL_DRAWING_PAGE_DIR}/src/page.jsx
                ${HL_DRAWING_PAGE_DIR}/src/legacy_saving.js ${HL_DRAWING_PAGE_DIR}/src/links_out.js
                ${HL_DRAWING_PAGE_DIR}/src/page.css ${HL_DRAWING_PAGE_DIR}/src/korean_texts.mjs
                ${HL_DRAWING_PAGE_DIR}/package-lock.json ${stamp}
        COMMENT "Bundling the drawing page"
        VERBATIM)
    add_custom_target(hl_drawing_page ALL DEPENDS ${HL_DRAWING_PAGE})
endfunction()
