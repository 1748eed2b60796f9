# The mind-map page's scripts, embedded under qrc:/markmap/ from the npm packages that
# scripts/setup installs here with `npm ci` (pinned by package-lock.json). Without them the build goes
# on and the page shows no map, and the next build configures again once `npm ci` has made
# node_modules (which changes this folder's time stamp).
set(HL_MARKMAP_MODULES ${CMAKE_CURRENT_LIST_DIR}/node_modules)
set(HL_MARKMAP_FILES
    "d3.min.js=d3/dist/d3.min.js"
    "markmap-lib.js=markmap-lib/dist/browser/index.iife.js"
    "markmap-view.js=markmap-view/dist/browser/index.js"
    "markmap-toolbar.js=markmap-toolbar/dist/index.js"
    "markmap-toolbar.css=markmap-toolbar/dist/style.css"
    "markmap-autoloader.js=markmap-autoloader/dist/index.js")

function(hl_add_markmap_assets target)
    set(files)
    foreach(entry IN LISTS HL_MARKMAP_FILES)
        string(REPLACE "=" ";" parts "${entry}")
        list(GET parts 0 alias)
        list(GET parts 1 path)
        set(source ${HL_MARKMAP_MODULES}/${path})
        if(NOT EXISTS ${source})
            message(STATUS "Mind-map page scripts not installed (run scripts/setup): ${path}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
            return()
        endif()
        set_source_files_properties(${source} PROPERTIES QT_RESOURCE_ALIAS ${alias})
        list(APPEND files ${source})
    endforeach()
    qt_add_resources(${target} hl_markmap_assets PREFIX /markmap FILES ${files})
endfunction()
