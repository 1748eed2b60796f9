# hl_fuzz_target(fuzz_name source.cpp ...) lines; sources relative to ${src}.
