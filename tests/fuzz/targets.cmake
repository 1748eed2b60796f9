# hl_fuzz_target(fuzz_name source.cpp ...) lines; sources relative to ${src}.
hl_fuzz_target(fuzz_env ${src}/base/config/env_parser.cpp ${src}/base/config/env_map.cpp
               ${src}/base/error/app_exception.cpp)
hl_fuzz_target(fuzz_sse ${src}/base/net/sse_reader.cpp ${src}/base/net/data_line_event_reader.cpp
               ${src}/base/net/line_splitter.cpp ${src}/base/error/app_exception.cpp)
