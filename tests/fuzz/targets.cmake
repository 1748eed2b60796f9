# hl_fuzz_target(fuzz_name source.cpp ...) lines; sources relative to ${src}.
hl_fuzz_target(fuzz_env ${src}/base/config/env_parser.cpp ${src}/base/config/env_map.cpp
               ${src}/base/error/app_exception.cpp)
hl_fuzz_target(fuzz_sse ${src}/base/net/sse_reader.cpp ${src}/base/net/data_line_event_reader.cpp
               ${src}/base/net/line_splitter.cpp ${src}/base/error/app_exception.cpp)
hl_fuzz_target(fuzz_delta ${src}/document/content_text.cpp ${src}/document/text_form.cpp
               ${src}/document/document_reader.cpp ${src}/document/note_document.cpp
               ${src}/document/delta_operation.cpp ${src}/document/embed.cpp ${src}/document/title_rule.cpp
               ${src}/document/delta_to_markdown.cpp ${src}/document/line_splitter.cpp
               ${src}/document/inline_markdown.cpp ${src}/document/markdown_escape.cpp
               ${src}/document/white_space.cpp ${src}/document/text_inserts.cpp
               ${src}/document/normalized_document.cpp)
list(APPEND CMAKE_MODULE_PATH ${src}/../cmake)
find_package(Modest REQUIRED)
file(GLOB fuzz_html_sources ${src}/web/html/*.cpp ${src}/web/markdown/*.cpp)
hl_fuzz_target(fuzz_html ${fuzz_html_sources} ${src}/base/error/app_exception.cpp)
target_link_libraries(fuzz_html PRIVATE Modest::Modest)
target_compile_definitions(fuzz_html PRIVATE QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
hl_fuzz_target(fuzz_richtext ${src}/document/document_reader.cpp ${src}/document/note_document.cpp
               ${src}/document/delta_operation.cpp ${src}/document/embed.cpp ${src}/document/title_rule.cpp
               ${src}/document/white_space.cpp ${src}/document/normalized_document.cpp
               ${src}/ui/richtext/carried_operations.cpp ${src}/ui/richtext/document_loader.cpp
               ${src}/ui/richtext/document_reader.cpp ${src}/ui/richtext/document_snapshot.cpp
               ${src}/ui/richtext/document_style.cpp ${src}/ui/richtext/document_writer.cpp
               ${src}/ui/richtext/line_attributes.cpp ${src}/ui/richtext/line_cache.cpp
               ${src}/ui/richtext/line_runs.cpp ${src}/ui/richtext/rich_text_controller.cpp)
find_package(Qt6 REQUIRED COMPONENTS Gui)
target_link_libraries(fuzz_richtext PRIVATE Qt6::Gui)
# The local backend's .xlsx reader, with the zip library it reads archives through.
set(localbackend_src ${src}/../localbackend/src)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HL_FUZZ_LIBZIP REQUIRED IMPORTED_TARGET libzip)
hl_fuzz_target(fuzz_xlsx ${localbackend_src}/spreadsheet/xlsx_reader.cpp
               ${localbackend_src}/spreadsheet/xlsx_part.cpp ${localbackend_src}/spreadsheet/workbook_text.cpp
               ${localbackend_src}/spreadsheet/zip_entry_count.cpp ${src}/base/error/app_exception.cpp)
target_include_directories(fuzz_xlsx PRIVATE ${localbackend_src})
target_link_libraries(fuzz_xlsx PRIVATE PkgConfig::HL_FUZZ_LIBZIP)
